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

// Plasma 6's D-Bus module hands basic values over wrapped, the text in
// their value; string and integer take a value of their type or nothing.
function string(value) {
    if (typeof value === "string") {
        return value;
    }
    return value !== null && typeof value === "object" && typeof value.value === "string" ? value.value : undefined;
}
function integer(value) {
    var number = value !== null && typeof value === "object" ? value.value : value;
    return typeof number === "number" && Math.floor(number) === number ? number : undefined;
}
function boolean(value, fallback) {
    var flag = value !== null && typeof value === "object" ? value.value : value;
    return typeof flag === "boolean" ? flag : fallback;
}

// The first max elements of a list, as an array; [] for what is no list.
// Lists come as arrays or as Qt's list wrappers, which have a length and
// indices but are no arrays.
function list(value, max) {
    if (value === null || typeof value !== "object" || typeof value.length !== "number") {
        return [];
    }
    var elements = [];
    for (var i = 0; i < value.length && i < max; ++i) {
        elements.push(value[i]);
    }
    return elements;
}

// A watcher's entry is "busname", "busname/path" or "busname@/path":
// the item's bus name and object path, or null when it names neither.
function watcherEntry(entry) {
    var text = string(entry);
    if (text === undefined) {
        return null;
    }
    var slash = text.indexOf("/");
    var service = slash < 0 ? text : text.substring(0, slash);
    var path = slash < 0 ? "/StatusNotifierItem" : text.substring(slash);
    if (service.charAt(service.length - 1) === "@") {
        service = service.substring(0, service.length - 1);
    }
    if (!/^[A-Za-z0-9_.:-]{1,255}$/.test(service) || !/^\/[A-Za-z0-9_\/]{0,254}$/.test(path)) {
        return null;
    }
    return {service: service, path: path};
}

// A dbusmenu label as a menu entry's text: its "_" marks a mnemonic and
// "__" shows one underscore, where a Qt menu marks mnemonics with "&".
function menuEntryText(label) {
    return text(label).replace(/&/g, "&&").replace(/__|_/g, function (found) {
        return found === "__" ? "_" : "&";
    });
}

// Rows beyond these are not read: no menu of the item's has that many.
var maxMenuRows = 64;

// The rows of a dbusmenu GetLayout reply's root, as {id, text, enabled,
// separator}; rows that are hidden, or not of the layout's shape, left out.
function menuRows(layout) {
    var rows = [];
    var root = list(layout, 3);
    var children = root.length === 3 ? list(root[2], maxMenuRows) : [];
    for (var i = 0; i < children.length; ++i) {
        var child = list(children[i], 2);
        if (child.length < 2) {
            continue;
        }
        var id = integer(child[0]);
        var properties = child[1];
        if (id === undefined || properties === null || typeof properties !== "object") {
            continue;
        }
        if (!boolean(properties.visible, true)) {
            continue;
        }
        rows.push({
            id: id,
            text: menuEntryText(string(properties.label)),
            enabled: boolean(properties.enabled, true),
            separator: string(properties.type) === "separator"
        });
    }
    return rows;
}

// Entries of the watcher's list beyond these are not read.
var maxWatcherEntries = 64;
