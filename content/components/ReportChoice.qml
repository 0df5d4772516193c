import QtQuick

// A report's multi-choice filter over a list of the program: its placeholder while nothing is ticked,
// else the count in the report's own words. reload() fetches the list again, from a fresh catalog.
ComboBoxChecked {
    id: root

    // The catalog whose filters are reset before the list reloads, or null.
    property var prpCatalog: null
    // The list shown, or null while it does not exist.
    property var prpList: null
    property string prpAllText: ""
    // "%1" stands for the number of ticked entries.
    property string prpCountFormat: "%1"

    function reload() {
        if (prpCatalog)
            prpCatalog.resetFilters()
        if (!prpList)
            return
        prpList.refresh()
        if (model !== prpList)
            model = prpList
    }

    // The size of the report's other boxes, so the longer placeholders fit.
    prpFontPointToolbar: prpFontPointSize
    displayText: prpNoItemsChecked ? prpAllText : prpCountFormat.arg(prpItemsCheckedCount)
}
