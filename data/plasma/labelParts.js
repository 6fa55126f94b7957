// How the widget lays out the label it shows: the name, which gives way
// when room is short, apart from the price, which stays whole.
.pragma library

// quillbar's label is "NAME: PRICE", and no price holds ": "; a name may.
var separator = ": ";

// parts: {name, price} of text ("Quillar: $3.42" is "Quillar" and "$3.42");
// a text without a separator is all name ("Fetching price...").
function parts(text) {
    var at = text.lastIndexOf(separator);
    if (at < 0) {
        return {name: text, price: ""};
    }
    return {name: text.substring(0, at), price: text.substring(at + separator.length)};
}
