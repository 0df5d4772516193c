import QtQuick

// A number field of an edit form. A typed comma becomes a point at once: the number is read in the
// "C" locale, whatever the keyboard's decimal key gives.
FormTextRow {
    id: root

    // The range and decimals the field takes; a field that takes any number sets validator to null.
    property alias lowest: numberValidator.bottom
    property alias highest: numberValidator.top
    property alias decimals: numberValidator.decimals

    // The text changed and holds no comma (a typed one has just become a point).
    signal textSettled()

    validator: DoubleValidator {
        id: numberValidator
        notation: DoubleValidator.StandardNotation
        locale: "C"
    }

    onTextChanged: {
        if (text.indexOf(",") >= 0)
            text = text.replace(",", ".")
        else
            textSettled()
    }
}
