// What the Plasma widget takes from another program's item: typed, bounded,
// shown by the display's rules, and lists of Qt's wrappers read as arrays.
import QtQuick 2.15
import QtTest 1.15
import "../../data/plasma/itemText.js" as ItemText

TestCase {
    name: "ItemText"

    // Plasma 6's D-Bus module hands basic values over as wrappers like these.
    function wrapped(value) {
        return {value: value};
    }
    // Qt's list wrappers: a length and indices, but no array.
    function listLike(elements) {
        var list = {length: elements.length};
        for (var i = 0; i < elements.length; ++i) {
            list[i] = elements[i];
        }
        return list;
    }
    function repeated(text, times) {
        var result = "";
        for (var i = 0; i < times; ++i) {
            result += text;
        }
        return result;
    }

    // tests/data/received_texts.json: the hostile texts that quillbar's
    // display is tested with too, and what each shows as.
    readonly property var receivedTexts: readReceivedTexts()
    function readReceivedTexts() {
        var request = new XMLHttpRequest();
        request.open("GET", Qt.resolvedUrl("../data/received_texts.json"), false);
        request.send();
        return JSON.parse(request.responseText);
    }
    // A text of the table: a string, or pieces that are strings or
    // [string, times].
    function tableText(value) {
        if (typeof value === "string") {
            return value;
        }
        var text = "";
        for (var i = 0; i < value.length; ++i) {
            text += typeof value[i] === "string" ? value[i] : repeated(value[i][0], value[i][1]);
        }
        return text;
    }
    function tableRows() {
        var rows = receivedTexts.rows;
        var cases = [];
        for (var i = 0; i < rows.length; ++i) {
            cases.push({tag: rows[i].description, received: tableText(rows[i].received), shown: tableText(rows[i].shown)});
        }
        return cases;
    }

    function test_cleanText_data() {
        return tableRows();
    }
    // What a peer posing as the item sends shows as quillbar shows it.
    function test_cleanText(data) {
        compare(ItemText.cleanText(data.received, ItemText.maxShownCharacters), data.shown);
    }

    function test_bounds_are_the_tables() {
        compare(ItemText.maxShownCharacters, receivedTexts.maxShownCharacters);
        compare(ItemText.maxTextLength, receivedTexts.widgetMaxTextCharacters);
    }

    function test_label_data() {
        return tableRows();
    }
    // quillbar's own label and menu rows, which hold a shown text among
    // ASCII, show in the widget as the panel item carries them.
    function test_label(data) {
        var label = data.shown + ": $3.42";
        compare(ItemText.text(label), label);
        compare(ItemText.shownText(label, "quillbar"), label);
        var row = "Rank: " + data.shown;
        // dbusmenu's mnemonics: the item doubles each "_"; a Qt menu shows "&&" as "&".
        compare(ItemText.menuEntryText(row.replace(/_/g, "__")), row.replace(/&/g, "&&"));
    }

    function test_text_data() {
        return [
            {tag: "a label as sent", value: "Quillar: $3.42", expected: "Quillar: $3.42"},
            {tag: "halves of a pair alone as U+FFFD", value: "a\ud83db\ude00", expected: "\u2068a\ufffdb\ufffd\u2069"},
            {tag: "a text of the most characters kept", value: repeated("x", ItemText.maxTextLength),
             expected: repeated("x", ItemText.maxTextLength)},
            {tag: "a long text cut", value: repeated("x", 100000),
             expected: "\u2068" + repeated("x", ItemText.maxTextLength) + "\u2026\u2069"},
            {tag: "a number is no text", value: 342, expected: ""},
            {tag: "null is no text", value: null, expected: ""},
            {tag: "a wrapper is no text here", value: wrapped("Quillar"), expected: ""},
        ];
    }
    function test_text(data) {
        compare(ItemText.text(data.value), data.expected);
    }

    function test_shownText_data() {
        return [
            {tag: "the label first", label: "Quillar: $3.42", title: "quillbar", expected: "Quillar: $3.42"},
            {tag: "the title without a label", label: "", title: "Quillar: $3.42", expected: "Quillar: $3.42"},
            {tag: "the title when the label is no string", label: 7, title: "Fetching price...", expected: "Fetching price..."},
            {tag: "nothing when neither is a string", label: undefined, title: null, expected: ""},
        ];
    }
    function test_shownText(data) {
        compare(ItemText.shownText(data.label, data.title), data.expected);
    }

    function test_string_integer_boolean() {
        compare(ItemText.string("a"), "a");
        compare(ItemText.string(wrapped("a")), "a");
        compare(ItemText.string(wrapped(1)), undefined);
        compare(ItemText.string(null), undefined);
        compare(ItemText.integer(wrapped(12)), 12);
        compare(ItemText.integer(12), 12);
        compare(ItemText.integer(1.5), undefined);
        compare(ItemText.integer("12"), undefined);
        compare(ItemText.integer(null), undefined);
        compare(ItemText.boolean(wrapped(false), true), false);
        compare(ItemText.boolean("false", true), true);
    }

    function test_list() {
        compare(ItemText.list(["a", "b", "c"], 2), ["a", "b"]);
        compare(ItemText.list(listLike(["a", "b"]), 5), ["a", "b"]);
        compare(ItemText.list("ab", 5), []);
        compare(ItemText.list(null, 5), []);
        // A list that claims more than it holds is read only to the bound.
        compare(ItemText.list({length: 1e12}, 3).length, 3);
    }

    function test_watcherEntry_data() {
        return [
            {tag: "name and path", entry: ":1.39/StatusNotifierItem", service: ":1.39", path: "/StatusNotifierItem"},
            {tag: "name alone", entry: "org.kde.StatusNotifierItem-12-1", service: "org.kde.StatusNotifierItem-12-1", path: "/StatusNotifierItem"},
            {tag: "name@path", entry: ":1.7@/org/ayatana/NotificationItem/x", service: ":1.7", path: "/org/ayatana/NotificationItem/x"},
            {tag: "wrapped", entry: wrapped(":1.39/StatusNotifierItem"), service: ":1.39", path: "/StatusNotifierItem"},
            {tag: "empty", entry: "", service: null},
            {tag: "a space in the name", entry: "a b/c", service: null},
            {tag: "a dot in the path", entry: ":1.3/a/../b", service: null},
            {tag: "a name too long", entry: repeated("a", 300), service: null},
            {tag: "no string", entry: 5, service: null},
        ];
    }
    function test_watcherEntry(data) {
        var item = ItemText.watcherEntry(data.entry);
        if (data.service === null) {
            compare(item, null);
            return;
        }
        compare(item.service, data.service);
        compare(item.path, data.path);
    }

    function test_menuEntryText_data() {
        return [
            {tag: "plain", label: "Quit", expected: "Quit"},
            {tag: "a doubled underscore shows one", label: "odd__name", expected: "odd_name"},
            {tag: "a single underscore marks the mnemonic", label: "_Quit", expected: "&Quit"},
            {tag: "an ampersand shows as one", label: "Fish & Chips", expected: "Fish && Chips"},
            {tag: "a line break as U+FFFD", label: "a\nb", expected: "\u2068a\ufffdb\u2069"},
            {tag: "no string", label: undefined, expected: ""},
        ];
    }
    function test_menuEntryText(data) {
        compare(ItemText.menuEntryText(data.label), data.expected);
    }

    // The shape of a GetLayout reply's layout: (id, properties, children).
    function row(id, properties) {
        return [id, properties, []];
    }
    function test_menuRows_of_the_item() {
        var layout = [0, {"children-display": "submenu"}, [
            row(wrapped(1), {label: wrapped("0.00008123 BTC")}),
            row(wrapped(2), {type: wrapped("separator")}),
            row(wrapped(3), {label: wrapped("Developer: Brannoch"), enabled: wrapped(false)}),
            row(wrapped(4), {label: wrapped("Hidden"), visible: wrapped(false)}),
            row(wrapped(5), {label: wrapped("Quit")}),
        ]];
        compare(ItemText.menuRows(layout), [
            {id: 1, text: "0.00008123 BTC", enabled: true, separator: false},
            {id: 2, text: "", enabled: true, separator: true},
            {id: 3, text: "Developer: Brannoch", enabled: false, separator: false},
            {id: 5, text: "Quit", enabled: true, separator: false},
        ]);
        // Qt's list wrappers read as the arrays do.
        compare(ItemText.menuRows(listLike([0, {}, listLike([listLike([7, {label: "Quit"}, []])])])),
                [{id: 7, text: "Quit", enabled: true, separator: false}]);
    }
    function test_menuRows_of_the_wrong_shape() {
        compare(ItemText.menuRows(null), []);
        compare(ItemText.menuRows("layout"), []);
        compare(ItemText.menuRows([0, {}]), []);
        compare(ItemText.menuRows([0, {}, "rows"]), []);
        compare(ItemText.menuRows([0, {}, [
            "row",
            [1.5, {label: "a fraction as id"}, []],
            ["2", {label: "a string as id"}, []],
            [3, "no properties", []],
            [4, {label: 4}],
        ]]), [{id: 4, text: "", enabled: true, separator: false}]);
    }
    function test_menuRows_bounded() {
        var rows = [];
        for (var i = 0; i < 10000; ++i) {
            rows.push(row(i, {label: "row"}));
        }
        compare(ItemText.menuRows([0, {}, rows]).length, ItemText.maxMenuRows);
    }
}
