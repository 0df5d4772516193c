// The layouts were drawn for the platforms' default font of 9 points. A larger font (the
// configured "FontSize", or a larger default) grows their fixed sizes (forms, buttons, rows,
// columns) by the same factor, so what fitted at 9 points fits at any size; a smaller font leaves
// them as drawn.
function scale() {
    return typeof main_helper !== "undefined" && main_helper ? Math.max(1, main_helper.fontNormal / 9) : 1
}

function px(size) {
    return Math.round(size * scale())
}

// A window's size grown with the font, but no larger than the room the screen has; never smaller
// than drawn.
function fit(size, available) {
    var grown = px(size)
    return available > 0 ? Math.max(size, Math.min(grown, available)) : grown
}

// The margin of an edit form's rows on either side.
var kFormMargin = 20

// The width a field may take in a form row of a window windowWidth wide, after used (its label and the
// spacing): at a large font on a small screen a field drawn wide would reach past the form's edge.
function room(windowWidth, used) {
    return windowWidth > 0 ? Math.max(0, windowWidth - 2 * kFormMargin - used) : Number.POSITIVE_INFINITY
}
