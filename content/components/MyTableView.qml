import QtQuick
import QtQuick.Controls
import "ColorsMain.js" as Colors
import "Sizes.js" as Sizes

// The table of every catalog, document and report screen. The hosting screen says through its own
// "modelReady" whether the model answers the column queries yet.
TableView {
    id: root

    property int selectedRow: 0
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
    // Read from the hosting screen's scope; a host without the flag counts as not ready.
    property bool prpModelReady: {
        try {
            return modelReady === true
        } catch (e) {
            return false
        }
    }
    readonly property int rowHeight: Sizes.px(30)
    // Room for two lines of a cell; lines sit as close as they did at the size the rows were drawn for.
    readonly property int lineHeight: Sizes.px(12)
    // How far Left and Right move a table wider than its view.
    readonly property int horizontalStep: Sizes.px(60)
    // A column that takes the width the others leave, so a narrow form still shows every column; -1 for none.
    property int prpStretchColumn: -1
    // A table of a few rows (a document's lines) whose columns are read across together: at a font larger
    // than drawn for, a column is only as wide as its title and values need, not its whole grown width, so
    // that they fit its view beside the stretched column rather than past its edge.
    property bool prpFitToValues: false
    // Per column, the width its widest value needs; measured again whenever the rows change.
    property var valueWidths: []

    signal rightClicked(int row)
    signal pressAndHoldHandler(int idx)
    signal editHandler(int row)
    signal deleteHandler(int row)
    signal newHandler()

    function scanerBusy() {
        return typeof plgScaner !== "undefined" && plgScaner !== null && plgScaner.isActive()
    }
    function visibleRowsCount() {
        return Math.max(1, Math.floor(height / rowHeight))
    }
    function firstVisibleRow() {
        return Math.floor(contentY / rowHeight)
    }
    function up() {
        if (selectedRow > 0)
            selectedRow--
        if (selectedRow < firstVisibleRow())
            vbar.decrease()
    }
    function down() {
        if (selectedRow < rows - 1)
            selectedRow++
        if (selectedRow >= firstVisibleRow() + visibleRowsCount())
            vbar.increase()
    }
    function setRow(newRow) {
        var row = newRow === -1 ? 0 : newRow
        contentY = 0
        selectedRow = row
        if ((row + 1) * rowHeight > height) {
            var maxY = Math.max(0, rows * rowHeight - height)
            contentY = Math.min(row * rowHeight, maxY)
        }
    }
    function scrollToBegin() {
        contentY = 0
        selectedRow = 0
    }
    function isSelectedRow(row) {
        return row === selectedRow
    }
    function rowFromScrollPosition() {
        return Math.max(0, Math.min(rows - 1, Math.floor(vbar.position * rows)))
    }

    function scrollHorizontally(step) {
        var maxX = Math.max(0, contentWidth - width)
        contentX = Math.max(0, Math.min(maxX, contentX + step))
    }

    // The model's width grown with the font, and never narrower than the column's title, so every
    // title reads whole; a column the model hides (width 0) stays hidden.
    function ownColWidth(column) {
        var given = model.getColWidth(column)
        if (!(given > 0))
            return 0
        var title = typeof model.headerData === "function" ? model.headerData(column, Qt.Horizontal) : ""
        var titleWidth = title === undefined || title === null ? 0 : Math.ceil(metrics.advanceWidth(String(title))) + 12
        var grown = Math.max(Math.round(given * Sizes.scale()), titleWidth)
        if (!prpFitToValues || column === prpStretchColumn || column >= valueWidths.length)
            return grown
        // Never narrower than drawn, nor than its title or its widest value.
        return Math.min(grown, Math.max(given, titleWidth, valueWidths[column]))
    }
    // The width of each column's widest value, in the cell's font (bold where the model says) with the cell's
    // margins and borders.
    function measureValues() {
        if (!prpFitToValues)
            return
        var widths = []
        var ready = prpModelReady && model && typeof model.index === "function"
        // Asked of the model: the view counts its rows and columns again only when it next lays them out.
        var columnCount = ready ? model.columnCount() : 0
        var rowCount = ready ? model.rowCount() : 0
        for (var c = 0; c < columnCount; c++) {
            var widest = 0
            for (var r = 0; r < rowCount; r++) {
                var value = model.data(model.index(r, c))
                if (value === undefined || value === null)
                    continue
                var shown = cellBold(c, r) ? boldMetrics : metrics
                widest = Math.max(widest, Math.ceil(shown.advanceWidth(String(value))))
            }
            widths.push(widest + 12)
        }
        valueWidths = widths
        forceLayout()
    }
    function colWidth(column) {
        if (!prpModelReady || !model || typeof model.getColWidth !== "function")
            return Sizes.px(150)
        if (column !== prpStretchColumn)
            return ownColWidth(column)
        var others = 0
        for (var c = 0; c < columns; c++) {
            if (c !== column)
                others += ownColWidth(c)
        }
        return Math.max(ownColWidth(column) > 0 ? Sizes.px(100) : 0, Math.floor(width - others - vbar.width))
    }
    function columnsWidth() {
        var total = 0
        for (var c = 0; c < columns; c++)
            total += colWidth(c)
        return total
    }
    function cellColor(column, row) {
        if (!prpModelReady || !model || typeof model.getColorOfColumn !== "function")
            return "black"
        // A cell of a row or column the model no longer has gets no colour from it.
        var color = model.getColorOfColumn(column, row)
        return color === undefined || color === null ? "black" : color
    }
    function cellBold(column, row) {
        if (!prpModelReady || !model || typeof model.getBoldOfColumn !== "function")
            return false
        return model.getBoldOfColumn(column, row)
    }
    function cellAlign(column) {
        if (!prpModelReady || !model || typeof model.getAlignOfColumn !== "function")
            return Text.AlignLeft
        return model.getAlignOfColumn(column)
    }

    rowSpacing: 0
    columnSpacing: 0
    clip: true
    focus: true
    boundsBehavior: Flickable.StopAtBounds
    columnWidthProvider: function (column) { return root.colWidth(column) }
    // Known exactly, not estimated from the columns loaded so far, so the horizontal bar shows as
    // soon as a column lies past the edge.
    contentWidth: prpModelReady ? columnsWidth() : columns * Sizes.px(150)
    rowHeightProvider: function (row) { return root.rowHeight }
    onPrpModelReadyChanged: {
        measureValues()
        forceLayout()
    }
    onModelChanged: measureValues()
    // Once the metrics have the new size.
    onPrpFontPointSizeChanged: Qt.callLater(measureValues)
    onWidthChanged: {
        if (prpStretchColumn >= 0)
            forceLayout()
    }

    ScrollBar.vertical: ScrollBar {
        id: vbar
        objectName: "vbar"
        policy: ScrollBar.AsNeeded
    }
    // A table wider than its view shows its horizontal bar all the time, so the last columns are
    // plainly within reach; the rows end above it.
    ScrollBar.horizontal: ScrollBar {
        id: hbar
        objectName: "hbar"
        policy: root.contentWidth > root.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }
    bottomMargin: hbar.policy === ScrollBar.AlwaysOn ? hbar.height : 0

    FontMetrics {
        id: metrics
        font.pointSize: root.prpFontPointSize
    }
    FontMetrics {
        id: boldMetrics
        font.pointSize: root.prpFontPointSize
        font.bold: true
    }
    Connections {
        target: root.prpFitToValues ? root.model : null
        ignoreUnknownSignals: true
        function onModelReset() { root.measureValues() }
        function onRowsInserted() { root.measureValues() }
        function onRowsRemoved() { root.measureValues() }
        function onDataChanged() { root.measureValues() }
    }

    Keys.onPressed: (event) => {
        if (root.scanerBusy())
            return
        switch (event.key) {
        case Qt.Key_Up:
            root.up()
            break
        case Qt.Key_Down:
            root.down()
            break
        case Qt.Key_Insert:
            root.newHandler()
            break
        case Qt.Key_PageUp:
            vbar.decrease()
            root.selectedRow = root.rowFromScrollPosition()
            break
        case Qt.Key_PageDown:
            vbar.increase()
            root.selectedRow = root.rowFromScrollPosition()
            break
        case Qt.Key_Home:
            root.scrollToBegin()
            break
        case Qt.Key_Left:
            root.scrollHorizontally(-root.horizontalStep)
            break
        case Qt.Key_Right:
            root.scrollHorizontally(root.horizontalStep)
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            root.editHandler(root.selectedRow)
            break
        case Qt.Key_Delete:
            root.deleteHandler(root.selectedRow)
            break
        default:
            return
        }
        event.accepted = true
    }

    delegate: Rectangle {
        id: cell

        required property int row
        required property int column
        required property var display

        implicitWidth: root.colWidth(column)
        implicitHeight: root.rowHeight
        border.width: 1
        border.color: "#c0c0c0"
        color: root.selectedRow === row ? Colors.tableBgSelected : Colors.tableBgNormal

        // Wrapped at spaces only: an amount, a date or a word is never split over two lines; what
        // does not fit ends in "…" and shows whole in a tooltip.
        Text {
            id: cellText
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: root.cellAlign(cell.column)
            text: cell.display === undefined || cell.display === null ? "" : cell.display
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            lineHeightMode: Text.FixedHeight
            lineHeight: root.lineHeight
            color: root.cellColor(cell.column, cell.row)
            font.bold: root.cellBold(cell.column, cell.row)
            font.pointSize: root.prpFontPointSize
        }

        MouseArea {
            id: cellMouse
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: (mouse) => {
                root.forceActiveFocus()
                root.selectedRow = cell.row
                if (mouse.button === Qt.RightButton)
                    root.rightClicked(root.selectedRow)
            }
            onDoubleClicked: root.editHandler(root.selectedRow)
            onPressAndHold: {
                root.forceActiveFocus()
                root.selectedRow = cell.row
                root.pressAndHoldHandler(cell.row)
            }
        }

        ToolTip.visible: cellMouse.containsMouse && cellText.truncated
        ToolTip.text: cellText.text
        ToolTip.delay: 500
    }
}
