// How the widget splits the label it shows: the name, which gives way when
// room is short, and the price, which stays whole.
import QtQuick 2.15
import QtTest 1.15
import "../../data/plasma/labelParts.js" as LabelParts

TestCase {
    name: "LabelParts"

    function test_parts_data() {
        return [
            {tag: "a name and a price", text: "Quillar: $3.42", name: "Quillar", price: "$3.42"},
            {tag: "a name holding the separator keeps it", text: "Quil: lar: $3.42", name: "Quil: lar", price: "$3.42"},
            {tag: "an isolated long name", text: "\u2068Quillar Quill\u2026\u2069: $3.42", name: "\u2068Quillar Quill\u2026\u2069", price: "$3.42"},
            {tag: "an unknown price", text: "Quillar: ???", name: "Quillar", price: "???"},
            {tag: "a text without a price is all name", text: "Fetching price...", name: "Fetching price...", price: ""},
            {tag: "a colon without a space is no separator", text: "Quil:lar", name: "Quil:lar", price: ""},
            {tag: "nothing", text: "", name: "", price: ""},
        ];
    }
    function test_parts(data) {
        var parts = LabelParts.parts(data.text);
        compare(parts.name, data.name);
        compare(parts.price, data.price);
    }
}
