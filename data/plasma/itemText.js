// What the widget takes from the running quillbar's item, which is another
// program's and so untrusted: texts bounded and typed, never markup.
.pragma library

// The item quillbar puts on the bus names itself with this Id.
var itemId = "quillbar";

// The rules quillbar's display applies to a text the service sent
// (src/display/shown_text.h), for what the widget reads from the bus: any
// program can pose as the item. tests/data/received_texts.json holds the
// cases both meet.
var maxShownCharacters = 128;
var replacementCharacter = 0xfffd;
var firstStrongIsolate = 0x2068;
var popDirectionalIsolate = 0x2069;

// Control characters (C0, DEL, C1), the line and paragraph separators that
// Qt lays out as line breaks, and halves of a surrogate pair alone.
function breaksTheLine(character) {
    return character < 0x20 || (character >= 0x7f && character <= 0x9f) || character === 0x2028
        || character === 0x2029 || (character >= 0xd800 && character <= 0xdfff);
}
function opensIsolate(character) {
    return character >= 0x2066 && character <= 0x2068;
}

// cleanText: value as shown among other texts: each character that breaks
// the line as U+FFFD; past maxCharacters characters cut, ending in U+2026;
// the isolates it opens closed and a stray U+2069 of its own dropped; and,
// when it holds a character beyond ASCII outside those isolates, between
// U+2068 and U+2069, so that nothing in it can reorder what surrounds it.
// A text so shown, among ASCII, is shown again as it is.
function cleanText(value, maxCharacters) {
    var shown = [];
    var openIsolates = 0;
    var needsIsolate = false;
    function keep(character) {
        if (character === popDirectionalIsolate) {
            --openIsolates;
        } else if (opensIsolate(character)) {
            ++openIsolates;
        } else if (openIsolates === 0 && character >= 0x80) {
            needsIsolate = true;
        }
        shown.push(String.fromCodePoint(character));
    }
    var characters = 0;
    for (var at = 0; at < value.length;) {
        var character = value.codePointAt(at);
        at += character > 0xffff ? 2 : 1;
        if (breaksTheLine(character)) {
            character = replacementCharacter;
        }
        if (character === popDirectionalIsolate && openIsolates === 0) {
            continue;
        }
        if (characters++ === maxCharacters) {
            keep(0x2026);
            break;
        }
        keep(character);
    }
    for (; openIsolates > 0; --openIsolates) {
        shown.push(String.fromCodePoint(popDirectionalIsolate));
    }
    var text = shown.join("");
    return needsIsolate ? String.fromCodePoint(firstStrongIsolate) + text + String.fromCodePoint(popDirectionalIsolate)
                        : text;
}

// The item's texts are quillbar's whole label or menu row, not one text of
// the service's: the bound is more than any of them holds (a name cut with
// its isolates and the largest price come to 675 characters in en_US), so
// that the widget shows them as the panel does; a peer that sends a
// megabyte still does not make the shell lay it out.
var maxTextLength = 1024;

// text: value, if it is a string, as cleanText shows it within
// maxTextLength characters; "" for anything else.
function text(value) {
    return typeof value === "string" ? cleanText(value, maxTextLength) : "";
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
