import QtQuick
import QtQuick.Window

// The barcode row of the line forms. A typed barcode or piece of a name is looked up in the goods
// picker: one match (or a barcode matching whole) is taken at once, several are offered in a list
// under the field. While the form is shown it takes the codes of the barcode scanner.
Item {
    id: root

    property alias label: row.label
    property alias text: row.text
    property alias field: row.field
    property alias fieldWidth: row.fieldWidth
    property alias labelWidth: row.labelWidth
    property alias selector: selector
    // Set by the form while another window (the goods form) has the scanner.
    property bool prpPaused: false
    readonly property bool prpListening: listening
    property real prpListHeight: 150

    // A goods item for the line: the only match, or the entry picked from the list (fromList).
    signal goodsChosen(var goods, bool fromList)
    // No one goods item is what the text says (nothing or several match, or it is empty): the line
    // keeps no goods found for an earlier text.
    signal goodsCleared()
    // Enter with no list to pick from.
    signal accepted()
    signal otherKeyPressed(var event)

    property bool filling: false
    property bool listening: false
    readonly property bool windowShown: Window.window !== null && Window.window.visible
    readonly property bool haveScanner: typeof plgScaner !== "undefined" && plgScaner !== null

    // The form's own text for the field: no lookup follows.
    function setTextQuietly(value) {
        filling = true
        row.text = value
        filling = false
    }
    function focusField() {
        row.focusField()
    }
    // The whole catalog, unfiltered, for the lookups of one form: the answer the goods tab or another
    // form already has serves, and the server is asked only when there is none.
    function prepare() {
        selector.hide()
        if (typeof modelGoods !== "undefined" && modelGoods !== null) {
            modelGoods.resetFilters()
            modelGoods.loadDataOnce()
        }
        if (typeof modelGoodsLst !== "undefined" && modelGoodsLst !== null)
            selector.model = modelGoodsLst
    }

    function lookup() {
        if (filling || typeof modelGoodsLst === "undefined" || modelGoodsLst === null)
            return
        var text = row.text.trim()
        if (text === "") {
            selector.hide()
            goodsCleared()
            return
        }
        modelGoodsLst.setFilter(text)
        modelGoodsLst.loadData()
        var count = modelGoodsLst.getRowsCount()
        // A scanned code is taken even where longer barcodes hold it.
        var exact = modelGoodsLst.indexOfBarcode(text)
        if (exact >= 0 || count === 1) {
            selector.hide()
            goodsChosen(modelGoodsLst.getItemByIdx(exact >= 0 ? exact : 0), false)
        } else if (count === 0) {
            selector.hide()
            goodsCleared()
        } else {
            goodsCleared()
            selector.showAndUpdate()
        }
    }

    function takeSelected() {
        var index = selector.currentIndex
        selector.hide()
        if (index < 0 || index >= modelGoodsLst.getRowsCount())
            return
        goodsChosen(modelGoodsLst.getItemByIdx(index), true)
    }

    function updateListening() {
        var wanted = windowShown && !prpPaused
        if (wanted === listening)
            return
        listening = wanted
        if (haveScanner) {
            if (wanted)
                plgScaner.listenTo(Window.window)
            else
                plgScaner.stopListen(Window.window)
        }
        if (!windowShown)
            selector.hide()
    }

    onWindowShownChanged: updateListening()
    onPrpPausedChanged: updateListening()

    width: row.width
    height: row.height
    // The list opens over the rows below.
    z: 10

    FormTextRow {
        id: row
        objectName: root.objectName
        onTextChanged: root.lookup()
        onAccepted: {
            if (selector.visible)
                root.takeSelected()
            else
                root.accepted()
        }
        onOtherKeyPressed: (event) => {
            if (selector.visible && (event.key === Qt.Key_Up || event.key === Qt.Key_Down)) {
                if (event.key === Qt.Key_Up)
                    selector.up()
                else
                    selector.down()
                event.accepted = true
                return
            }
            root.otherKeyPressed(event)
        }
    }

    ListSelector {
        id: selector
        objectName: root.objectName !== "" ? root.objectName + "List" : ""
        x: row.field.x
        y: row.height + 2
        width: Math.max(row.field.width, 400)
        height: root.prpListHeight
        visible: false
        onEnterPressed: root.takeSelected()
    }

    // Codes reach this form only while it is shown and not covered by another form.
    Connections {
        target: root.haveScanner ? plgScaner : null
        enabled: root.listening
        ignoreUnknownSignals: true
        function onScanerEvent(scanerData) {
            row.text = String(scanerData)
        }
    }
}
