import QtQuick
import QtQuick.Controls
import "../forms"
import "../static_data"
import "Dialogs.js" as Dialogs

// The page of a catalog: toolbar with reload, export, operations and the filter, the table, the row
// count, and the edit form of a row. Each catalog tab gives its model, texts and edit form.
FocusScope {
    id: root

    property string log_id: "Q_CATALOG"
    property string title: ""
    property string caption: ""
    // The model's context property, or null while it does not exist.
    property var prpModel: null
    property alias modelReady: frame.modelReady
    property int prpRowsCount: 0
    property string _DEFLT_ALL_NAMES: "<ВСЕ НАИМЕНОВАНИЯ>"
    property string prpFilterTooltip: "Фильтр по наименованию"
    property bool prpHasFilter: true
    // Reload through the model's refresh() (which logs it) instead of its loadData().
    property bool prpReloadByRefresh: false
    // The model's method that loads when the page is shown, where it is not the reload ("" for the reload).
    property string prpShowLoad: ""
    // Toolbar buttons, left to right: "refresh", "xls", "menu".
    property var prpButtons: ["refresh", "xls", "menu"]
    // The name of the model's field reader, used for the record's name in the delete question.
    property string prpFieldReader: ""
    property string prpNameField: "Name"
    // The delete question: this text, then the record's name in double quotes and " ?".
    property string prpDeleteQuestion: "Вы уверены, что хотите удалить запись "
    // Operations when the table has rows, and when it has none.
    property var prpMenuModel: menuFull
    property var prpMenuModelEmpty: menuOnlyCreate
    property var editForm: null
    property alias table: frame.table
    // More toolbar controls after the standard ones.
    property alias toolbarExtra: frame.toolsExtra
    property string prpStatusText: "Строк (" + prpRowsCount + ")"
    // When set, called with the chosen entry of the operations menu in place of the standard three.
    property var fnOperation: null
    // When set, called with the row that Enter or a double click opens, in place of the edit form.
    property var fnOpenRow: null
    // A journal only shows: no create, delete or operations menu.
    property bool prpReadOnly: false
    // False while a filter of the page cannot be read: nothing is loaded and the rows stay.
    property bool prpFiltersValid: true
    // What stands under the table in place of the row count, and its height.
    property alias bottomContent: bottomExtra.data
    property int prpBottomHeight: 24

    // Before the page loads its own model: load what its names are looked up in.
    signal prepareModels()
    // Before every reload: hand the model the page's own filters.
    signal applyFilters()
    signal pageHidden()
    // After every load the page asked for, with the row count up to date.
    signal loaded()
    // Before the operations menu opens: a page whose operations follow the selected row sets them now.
    signal aboutToShowOperations()

    function updateFiltersAndLoadData() {
        loadPage(false)
    }
    // shown: the page has just been shown, and loads with prpShowLoad.
    function loadPage(shown) {
        if (!modelReady || !prpFiltersValid)
            return
        if (prpHasFilter)
            prpModel.setFilterName(edtFilter.text)
        applyFilters()
        if (shown && prpShowLoad !== "")
            prpModel[prpShowLoad]()
        else if (prpReloadByRefresh)
            prpModel.refresh()
        else
            prpModel.loadData()
        table.scrollToBegin()
        table.selectedRow = 0
        prpRowsCount = prpModel.getRowsCount()
        loaded()
    }

    function openEditForm(row, modeNew, modeClone) {
        if (!modelReady || !editForm)
            return
        if (!modeNew) {
            // No current row (-1) or one the model no longer has: nothing to open.
            if (row < 0 || row >= prpModel.getRowsCount())
                return
            editForm.dataItem = prpModel.getItemByIdx(row)
        }
        editForm.modeNew = modeNew
        if ("modeClone" in editForm)
            editForm.modeClone = modeClone
        editForm.openForm()
    }
    function editDocument(row) {
        openEditForm(row, false, false)
    }
    function newDocument() {
        openEditForm(-1, true, false)
    }
    function duplicateDocument(row) {
        openEditForm(row, false, true)
    }

    function recordName(row) {
        if (prpFieldReader === "")
            return ""
        var value = prpModel[prpFieldReader](prpModel.getItemByIdx(row), prpNameField)
        return value === undefined || value === null ? "" : String(value)
    }

    function deleteDocument(row) {
        if (!modelReady || prpReadOnly || row < 0 || row >= prpModel.getRowsCount())
            return
        fmDeleteQuestion.text = prpDeleteQuestion + "\"" + recordName(row) + "\" ?"
        fmDeleteQuestion.data1 = row
        fmDeleteQuestion.show()
    }

    function modelDeleteByIdx(row) {
        if (!prpModel.deleteItem(row))
            showError(prpModel.getError())
        afterChange()
    }

    // The form stays open with what was typed until its record is saved: a refused save shows why
    // and leaves everything in place to be put right.
    // A new record is checked against every record of the server: its Id must be free. A form that keeps the
    // record it was filled from saves only what was changed in it, over the record as the server holds it, where
    // the model can; what changed on the server meanwhile is told once the form is closed.
    function modelSaveToDatabase() {
        var item = editForm.dataItem
        var saved
        if (editForm.modeNew && typeof prpModel.saveNewItem === "function")
            saved = prpModel.saveNewItem(item)
        else if (!editForm.modeNew && editForm.prpReadItem !== undefined && typeof prpModel.saveEditedItem === "function")
            saved = prpModel.saveEditedItem(editForm.prpReadItem, item)
        else
            saved = prpModel.saveItem(item)
        var notice = saved && typeof prpModel.takeSaveNotice === "function" ? prpModel.takeSaveNotice() : ""
        if (saved) {
            editForm.close()
        } else {
            console.log(log_id, "save failed, the form stays open")
            showError(prpModel.getError())
        }
        afterChange()
        if (notice !== "")
            Dialogs.showInfo(root, notice)
    }

    function afterChange() {
        if (prpReloadByRefresh)
            prpModel.refresh()
        else
            prpModel.loadData()
        prpRowsCount = prpModel.getRowsCount()
        if (table.selectedRow >= prpRowsCount)
            table.selectedRow = Math.max(0, prpRowsCount - 1)
        loaded()
    }

    function exportExcel() {
        if (!modelReady)
            return
        // A failure comes through the model's sgnShowError.
        prpModel.exportExcel()
    }

    function showError(text) {
        if (typeof main_helper !== "undefined")
            main_helper.showError(text)
    }
    // What the model tells after writing a file (where it went); a tab may show it its own way.
    function showModelInfo(text) {
        Dialogs.showInfo(root, text)
    }

    function showOperations() {
        if (prpReadOnly)
            return
        aboutToShowOperations()
        fmOperations.model = prpRowsCount > 0 ? prpMenuModel : prpMenuModelEmpty
        fmOperations.open()
    }

    function onOperationChosen(index) {
        if (fnOperation) {
            fnOperation(index)
            return
        }
        switch (index) {
        case 0: newDocument(); break
        case 1: deleteDocument(table.selectedRow); break
        case 2: editDocument(table.selectedRow); break
        }
    }

    function pageShown() {
        table.forceActiveFocus()
        edtFilter.text = ""
        if (!frame.attachModel())
            return
        prepareModels()
        prpModel.resetFilters()
        if (table.model !== prpModel)
            table.model = prpModel
        loadPage(true)
    }

    onVisibleChanged: {
        if (visible)
            pageShown()
        else
            pageHidden()
    }

    TablePageFrame {
        id: frame
        anchors.fill: parent
        log_id: root.log_id
        prpModel: root.prpModel
        prpCaption: root.caption
        prpButtons: root.prpButtons
        prpBottomHeight: root.prpBottomHeight
        tools: [
            FilterField {
                id: edtFilter
                objectName: "edtFilter"
                visible: root.prpHasFilter
                designWidth: 180 + 29
                placeholderText: root._DEFLT_ALL_NAMES
                tooltip: root.prpFilterTooltip
                onApply: root.updateFiltersAndLoadData()
            }
        ]
        bottomContent: [
            Item {
                id: bottomExtra
                anchors.fill: parent
            },
            Text {
                objectName: "txtRowsCount"
                visible: root.prpStatusText !== ""
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: root.prpStatusText
                color: "silver"
                font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
            }
        ]
        onRefreshClicked: root.updateFiltersAndLoadData()
        onXlsClicked: root.exportExcel()
        onMenuClicked: root.showOperations()
    }

    Connections {
        target: root.table
        function onEditHandler(row) {
            if (root.fnOpenRow)
                root.fnOpenRow(row)
            else
                root.editDocument(row)
        }
        function onDeleteHandler(row) { root.deleteDocument(row) }
        function onNewHandler() {
            if (!root.prpReadOnly)
                root.newDocument()
        }
        function onRightClicked(row) { root.showOperations() }
    }

    ModelTblContextMenu2 { id: menuFull }
    ModelTblContextMenuOnlyCreate { id: menuOnlyCreate }

    Connections {
        target: root.prpModel
        ignoreUnknownSignals: true
        function onSgnShowInfo(text) { root.showModelInfo(text) }
        // The model also reloads where the page did not ask (the goods read again before an import), and
        // a failed load empties it: the count and the current row follow every reset.
        function onModelReset() {
            root.prpRowsCount = root.prpModel.getRowsCount()
            if (root.table.selectedRow >= root.prpRowsCount)
                root.table.selectedRow = Math.max(0, root.prpRowsCount - 1)
        }
    }
    Connections {
        target: root.editForm
        ignoreUnknownSignals: true
        function onDialogResultYes() { root.modelSaveToDatabase() }
    }

    FmListBoxSelect {
        id: fmOperations
        objectName: "fmOperations"
        title: "Операции"
        smallSize: true
        onDialogResultYes: root.onOperationChosen(fmOperations.currentIndex)
        onClosed: root.table.forceActiveFocus()
    }

    FmMessageBoxYN {
        id: fmDeleteQuestion
        objectName: "fmDeleteQuestion"
        title: "Удаление"
        onDialogResultYes: root.modelDeleteByIdx(fmDeleteQuestion.data1)
    }
}
