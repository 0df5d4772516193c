.import QtQuick as Quick
.import QtQuick.Controls as Controls
.import Qt.labs.folderlistmodel as FolderListModel
.import "Params.js" as Params
.import "Sizes.js" as Sizes

// The kinds of box: a question the program raises (read first, then answered only by Enter, Escape, Space and
// the keys that move between its answers), a chooser read first (a calendar, a value asked for), and a menu or
// list the operator opened, which takes keys at once.
var boxQuestion = 0
var boxChooser = 1
var boxMenu = 2

// Every box, question and list calls this as it shows: keys typed before it are dropped with the notice rather
// than answer it or go into the form beneath.
function boxShown(box, kind) {
    if (typeof main_helper !== "undefined" && typeof main_helper.noteBoxShown === "function")
        main_helper.noteBoxShown(box, kind)
}
// ...and as it goes, so that its read time and its keys do not outlive it.
function boxClosed(box) {
    if (typeof main_helper !== "undefined" && typeof main_helper.noteBoxClosed === "function")
        main_helper.noteBoxClosed(box)
}

// A window made for one showing goes once it is closed: kept, every one shown in a session would live
// until the program ends, and be taken apart when it does.
function dropWhenClosed(window) {
    if (window)
        window.visibleChanged.connect(function() {
            if (!window.visible)
                window.destroy()
        })
    return window
}

// The information window over parent, with its text; it shows itself once made.
function showInfo(parent, text) {
    var component = Qt.createComponent(Params.formInfoU)
    if (component.status !== Quick.Component.Ready) {
        console.error("information form:", component.errorString())
        return null
    }
    return dropWhenClosed(component.createObject(parent, { "text": text, "objectName": "fmInfo" }))
}

// A document or report window (FmReport) over parent with properties, shown at once; null when it cannot be made.
function showReport(parent, properties) {
    var component = Qt.createComponent(Params.formReportU)
    if (component.status !== Quick.Component.Ready) {
        console.error("report window:", component.errorString())
        return null
    }
    var report = dropWhenClosed(component.createObject(parent, properties))
    if (report)
        report.show()
    return report
}

// The first item under item (itself included) for which test holds, searched through the visual tree.
function findItem(item, test) {
    if (!item || !item.children)
        return null
    if (test(item))
        return item
    for (var i = 0; i < item.children.length; i++) {
        var found = findItem(item.children[i], test)
        if (found)
            return found
    }
    return null
}

// Every file dialog of the program opens here, Qt's own dialog drawn inside the window (overlay is the
// window's Overlay.overlay). Once it is drawn it takes its size for the font, holds the window and takes
// the keyboard.
function openFileDialog(dialog, overlay) {
    dialog.open()
    // At once where the dialog is already there: a key typed right after the key that opened it goes into it,
    // not to the window under it.
    if (prepareFileDialog(dialog, overlay))
        return
    Qt.callLater(function() {
        // Closed again meanwhile (or gone with its window): nothing to prepare.
        if (dialog && dialog.visible)
            prepareFileDialog(dialog, overlay)
    })
}
// False while the dialog drawn in overlay is not there yet.
function prepareFileDialog(dialog, overlay) {
    if (!shownFileDialog(overlay))
        return false
    fitFileDialog(overlay)
    holdWindow(overlay)
    if (!takeFileNameKeys(overlay))
        takeFileListKeys(overlay)
    enterOpensCurrentFile(dialog, overlay)
    return true
}

// The dialogs drawn in a window whose file list already takes Enter and the arrows.
var enterOpens = []

// Qt's own file list takes Enter only through its row's button, which from the dialog's third opening on no
// longer counts Enter as a press; a shortcut of the window does not reach it either, the dialog holding the
// window. The dialog itself takes Enter on its file list: the entry on the keyboard's row is opened or taken.
// It takes the arrows there too, so that they wait with Enter for the rows of the folder (see waitForRows).
function enterOpensCurrentFile(dialog, overlay) {
    var popup = shownFileDialog(overlay)
    if (!popup || enterOpens.indexOf(popup) >= 0)
        return false
    var list = shownFileList(overlay)
    var keys = [{ sequences: '["Return", "Enter"]', key: "open" }, { sequences: '["Down"]', key: "down" },
                { sequences: '["Up"]', key: "up" }]
    for (var i = 0; i < keys.length; i++) {
        var shortcut = Qt.createQmlObject('import QtQuick; Shortcut { sequences: ' + keys[i].sequences + ' }', popup,
                                          "fileListKeys")
        if (!shortcut)
            return false
        // Only on the list: Enter in a save dialog's name field saves.
        shortcut.enabled = Qt.binding(function() { return list !== null && list.activeFocus })
        shortcut.activated.connect(keyOnList(dialog, overlay, keys[i].key))
    }
    enterOpens.push(popup)
    return true
}
// What key ("open", "down", "up") does on the file list that has the keyboard.
function keyOnList(dialog, overlay, key) {
    return function() {
        var list = shownFileList(overlay)
        if (!list || !list.activeFocus)
            return
        if (key === "open")
            openCurrentFile(dialog, overlay)
        else if (!isListed(list, shownFileDialog(overlay) || dialog) || rowsWaited(list))
            waitForRows(dialog, overlay, list, key)
        else
            moveOnList(list, key)
    }
}
// As the list's own arrows: one row on, none past either end. A list with no row chosen yet has the keyboard on its
// first, where the dialog puts it as it lays the rows out: the key moves from there.
function moveOnList(list, key) {
    startOnFirstRow(list)
    if (key === "down")
        list.incrementCurrentIndex()
    else
        list.decrementCurrentIndex()
}
// The keyboard on the list's first row where none is chosen yet.
function startOnFirstRow(list) {
    if (list.currentIndex < 0 && list.count > 0)
        list.currentIndex = 0
}

// The dialog itself behind Qt's own file dialog drawn in overlay, which its folder bar names; null
// when none is open.
function shownFileDialog(overlay) {
    var bar = findItem(overlay, function(item) {
        return item.visible && item.dialog !== undefined && item.dialog !== null && item.dialog.modal !== undefined
    })
    return bar ? bar.dialog : null
}

// Qt's own file dialog (6.4) opens without holding the window under it, whatever its modality says: the
// window's buttons still take clicks (a second dialog opens over the first) and the pointer's hover, so
// a button's tooltip is drawn over the dialog. The dialog holds the window as a modal one does, and a
// click beside it does not close it with the name typed there: Escape or its own buttons do.
function holdWindow(overlay) {
    var popup = shownFileDialog(overlay)
    if (!popup)
        return false
    popup.modal = true
    popup.closePolicy = Controls.Popup.CloseOnEscape
    return true
}

// The name fields whose Enter already presses their dialog's accept button.
var enterAccepts = []

// Qt's own save dialog leaves the keyboard outside its name field, and Enter there does nothing. The name
// field takes the keyboard with the name selected up to its suffix, and Enter there presses the dialog's
// save (or open) button. False for a dialog without a name field (an open dialog).
function takeFileNameKeys(overlay) {
    var field = findItem(overlay, function(item) { return item.objectName === "fileNameTextField" && item.visible })
    var buttons = findItem(overlay, function(item) {
        return item.standardButtons !== undefined && typeof item.standardButton === "function"
    })
    if (!field)
        return false
    field.forceActiveFocus()
    var dot = field.text.lastIndexOf(".")
    field.select(0, dot > 0 ? dot : field.text.length)
    if (buttons && enterAccepts.indexOf(field) < 0) {
        enterAccepts.push(field)
        field.accepted.connect(function() {
            // As a click on the button: the dialog handles its buttons' clicks, not the box's signals.
            var button = buttons.standardButton(Controls.Dialog.Save) || buttons.standardButton(Controls.Dialog.Open)
            if (button)
                button.clicked()
        })
    }
    return true
}

// An open dialog's list of files takes the keyboard, which would otherwise stay with the window under it.
function takeFileListKeys(overlay) {
    var list = shownFileList(overlay)
    if (!list)
        return false
    list.forceActiveFocus()
    startOnFirstRow(list)
    return true
}

// The list of files of the file dialog open in overlay; null when none is.
function shownFileList(overlay) {
    return findItem(overlay, function(item) { return item.objectName === "fileDialogListView" && item.visible })
}

// Enter in the file list of dialog, drawn in overlay: Qt's own dialog, opened again, takes Enter only after an
// arrow key has moved along the list. The entry on the keyboard's row is opened, a folder, or taken, a file.
// False when the list does not have the keyboard (a folder typed in its path field goes there as Qt's does).
function openCurrentFile(dialog, overlay) {
    var list = shownFileList(overlay)
    if (!list || !list.activeFocus)
        return false
    // As Qt's own row does: through the dialog drawn, which tells dialog.
    var shown = shownFileDialog(overlay) || dialog
    // Enter pressed as the dialog opens, before it lists its folder: the entry goes once the rows are there,
    // never one of a list it showed before.
    if (!isListed(list, shown) || rowsWaited(list))
        return waitForRows(dialog, overlay, list, "open")
    startOnFirstRow(list)
    var row = list.currentItem
    if (!row || row.fileUrl === undefined)
        return false
    if (row.fileIsDir) {
        shown.currentFolder = row.fileUrl
        return true
    }
    shown.selectedFile = row.fileUrl
    shown.accept()
    return true
}

// True once list shows the files of the folder and filter of the dialog shown. Its model says it is ready before
// it has read a new folder (at the dialog's first opening, with the rows of the working folder): rows of another
// folder are not yet the listing.
function isListed(list, shown) {
    var model = list.model
    if (model === null || model === undefined || model.status !== FolderListModel.FolderListModel.Ready
        || String(model.folder) !== String(shown.currentFolder)
        || JSON.stringify(model.nameFilters) !== JSON.stringify(shown.selectedNameFilter.globs))
        return false
    var folder = String(shown.currentFolder).replace(/\/+$/, "") + "/"
    return model.count === 0 || String(model.get(0, "fileUrl")).lastIndexOf(folder, 0) === 0
}

// The keys typed on a file list before it showed the rows of its folder, in order: { list, keys }.
var rowWaits = []

function rowsWaited(list) {
    for (var i = 0; i < rowWaits.length; i++) {
        if (rowWaits[i].list === list)
            return rowWaits[i]
    }
    return null
}

// key ("open", "down", "up") acts on list once it shows the rows of its folder, after the keys typed before it: from
// the first row, never on a list it showed before. Keys still waiting when the dialog closes go with it.
function waitForRows(dialog, overlay, list, key) {
    var waiting = rowsWaited(list)
    if (waiting) {
        waiting.keys.push(key)
        return true
    }
    waiting = { list: list, keys: [key] }
    rowWaits.push(waiting)
    var model = list.model
    var shown = shownFileDialog(overlay) || dialog
    function done() {
        model.statusChanged.disconnect(read)
        shown.visibleChanged.disconnect(closed)
        rowWaits.splice(rowWaits.indexOf(waiting), 1)
    }
    function closed() {
        if (!shown.visible)
            done()
    }
    function read() {
        if (!isListed(list, shown))
            return
        done()
        startOnFirstRow(list)
        while (waiting.keys.length > 0) {
            var next = waiting.keys.shift()
            if (next !== "open")
                moveOnList(list, next)
            else if (!openCurrentFile(dialog, overlay) || !shown.visible)
                return
            // A folder opened: the keys after it wait for its rows.
            if (!isListed(list, shown)) {
                for (var k = 0; k < waiting.keys.length; k++)
                    waitForRows(dialog, overlay, list, waiting.keys[k])
                return
            }
        }
    }
    model.statusChanged.connect(read)
    shown.visibleChanged.connect(closed)
    return true
}

// Qt's own file dialog, drawn inside the window (overlay is the window's Overlay.overlay), keeps its
// 600 by 400 of the 9-point default font at any font size: at a large one a file's size is printed
// over its date and the filter is cut. The open dialog grows with the configured font as the program's
// own windows do, within the window.
function fitFileDialog(overlay) {
    var list = findItem(overlay, function(item) { return item.objectName === "fileDialogListView" && item.visible })
    if (!list)
        return false
    var dialog = list
    while (dialog.parent && dialog.parent !== overlay)
        dialog = dialog.parent
    if (dialog.parent !== overlay)
        return false
    var width = Math.min(Sizes.px(600), overlay.width)
    var height = Math.min(Sizes.px(400), overlay.height)
    // The dialog takes its size again from its background's whenever its list fills: both grow.
    for (var i = 0; i < dialog.children.length; i++) {
        var background = dialog.children[i]
        if (background.z < 0) {
            background.implicitWidth = width
            background.implicitHeight = height
        }
    }
    dialog.width = width
    dialog.height = height
    return true
}
