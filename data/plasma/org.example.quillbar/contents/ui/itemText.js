// What the widget takes from the running quillbar's item, which is another
// program's and so untrusted: texts bounded and typed, never markup.
.pragma library

// The item quillbar puts on the bus names itself with this Id.
var itemId = "quillbar";

// Longer texts are cut: a panel has no room for them, and a peer that sends
// a megabyte must not make the shell lay it out.
var maxTextLength = 200;

// text: value, if it is a string, cut to maxTextLength characters, with
// control characters (line breaks among them) as U+FFFD so that it stays on
// one line; "" for anything else.
function text(value) {
    if (typeof value !== "string") {
        return "";
    }
    var cut = value.substring(0, maxTextLength);
    // Not half a character: a cut between the two halves of a surrogate pair
    // drops the first half too.
    if (cut.length < value.length && /[\ud800-\udbff]$/.test(cut)) {
        cut = cut.substring(0, cut.length - 1);
    }
    return cut.replace(/[\u0000-\u001f\u007f-\u009f]/g, "\ufffd");
}

// shownText: the label the item shows, else its title (hosts without the
// label extension show the title).
function shownText(label, title) {
    var shown = text(label);
    return shown !== "" ? shown : text(title);
}
