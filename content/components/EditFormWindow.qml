import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../forms"
import "WindowPlace.js" as WindowPlace
import "Sizes.js" as Sizes

// Every edit form, in the dialog frame: label/field rows, "Сохранить" and "Отмена". The form fills
// its fields on "opened" and writes them into dataItem on "writeFields"; the page that owns the
// form saves the record and closes the form only when the save went through.
DialogFrame {
    id: root

    property string log_id: "EDIT_FORM"
    // A form to type into as soon as it opens.
    prpReadFirst: false
    property bool modeNew: false
    property var dataItem
    property string prpTitleNew: ""
    property string prpTitleEdit: ""
    // The form's rules: "Сохранить" is enabled only while they hold.
    property bool prpCanSave: false
    // A reason the record cannot be saved as typed, shown when "Сохранить" is pressed; "" when none.
    property string prpRefusal: ""
    // A question to confirm before saving (titled "Запрос"); "" when there is nothing to ask.
    property string prpConfirmText: ""
    // When set, called last before saving; false holds the save back (the form calls
    // fnOnOkBtnPress again once what it waited for is done).
    property var fnBeforeSave: null
    // Asked before the form closes unsaved (Escape, "Отмена", the cross) while there is work on it
    // that closing would lose; "" closes at once.
    property string prpCloseQuestion: ""
    property bool prpCloseConfirmed: false
    property real prpLabelWidth: 170
    // The height the rows have in sight; a row that takes the rest of the form (a table) takes this less
    // the rows above it.
    readonly property real prpFieldsRoom: flickFields.height - prpShadowRoom
    // The fields' drop shadows reach this far to the right and below.
    readonly property int prpShadowRoom: 8
    default property alias content: fields.data

    signal dialogResultYes()
    signal opened()
    signal writeFields()

    // Fills the fields for the mode and the record set, then shows the form.
    function openForm() {
        prpCloseConfirmed = false
        opened()
        show()
        // The form takes the keyboard at once: its keys work without a click into it first.
        requestActivate()
    }

    // Over the middle of the window the form belongs to, its title on the screen.
    function centreOnParent() {
        var place = WindowPlace.centredOver(width, height, transientParent, screen)
        place = WindowPlace.topLeftOnScreen(place, screen)
        x = place.x
        y = place.y
    }

    // Scrolls the rows so that item, when it is one of them, is wholly in sight (its top left where it is
    // larger than the view).
    function showField(item) {
        var inRows = item
        while (inRows && inRows !== fields)
            inRows = inRows.parent
        if (!inRows)
            return
        var place = item.mapToItem(fields, 0, 0, item.width, item.height)
        flickFields.contentX = scrolledTo(flickFields.contentX, flickFields.width, flickFields.contentWidth,
                                          place.x, place.width)
        flickFields.contentY = scrolledTo(flickFields.contentY, flickFields.height, flickFields.contentHeight,
                                          place.y, place.height)
    }
    function scrolledTo(shown, room, whole, start, size) {
        var wanted = shown
        if (start + size + prpShadowRoom > shown + room)
            wanted = start + size + prpShadowRoom - room
        if (start < wanted)
            wanted = start
        return Math.max(0, Math.min(wanted, whole - room))
    }

    // Enter in a choice box: picks the entry while its list is open, else saves. The box takes Enter
    // for itself even with its list closed, so it does not reach the form's own Enter.
    function enterInChoice(event, box) {
        if (box.popup.visible) {
            event.accepted = false
            return
        }
        fnOnOkBtnPress()
    }

    function fnOnOkBtnPress(confirmed) {
        if (!prpCanSave)
            return
        if (prpRefusal !== "") {
            console.log(log_id, "save refused:", prpRefusal)
            if (typeof main_helper !== "undefined")
                main_helper.showError(prpRefusal)
            return
        }
        if (prpConfirmText !== "" && confirmed !== true) {
            fmConfirm.text = prpConfirmText
            fmConfirm.show()
            return
        }
        if (fnBeforeSave && !fnBeforeSave())
            return
        writeFields()
        console.log(log_id, "save", modeNew ? "new" : "edit")
        // The wait for the server paints the form, so the notice is seen on it until the answer; it also
        // keeps a second press off the form meanwhile.
        fmSaving.show()
        dialogResultYes()
        fmSaving.hide()
    }

    title: modeNew ? prpTitleNew : prpTitleEdit
    width: Sizes.fit(600, Screen.desktopAvailableWidth)
    height: Sizes.fit(350, Screen.desktopAvailableHeight)
    visible: false
    prpPanel: true

    // Enter that no field took for itself (a choice box, a check box) saves, as from a text field.
    onEnterPressed: fnOnOkBtnPress()
    // A field that takes the keyboard (Tab, a click, the form opening) is scrolled into sight.
    onActiveFocusItemChanged: showField(activeFocusItem)
    // The page closes the form itself once the record is saved, while the saving notice is up: nothing
    // is lost then.
    onClosing: (close) => {
        if (prpCloseQuestion === "" || prpCloseConfirmed || fmSaving.visible)
            return
        close.accepted = false
        fmCloseQuestion.text = prpCloseQuestion
        fmCloseQuestion.show()
    }

    // Named explicitly: the default property of a form is its rows.
    body: [
        // The rows scroll where the form holds fewer than it has (a large font on a small screen); the
        // buttons stay under them in sight. The view reaches into the margins by the fields' shadows.
        Flickable {
            id: flickFields
            objectName: "flickFields"
            anchors.top: root.titleItem.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: rowButtons.top
            anchors.topMargin: 20 + root.prpNoticeBelowTitle
            anchors.leftMargin: 20
            anchors.rightMargin: 20 - root.prpShadowRoom
            anchors.bottomMargin: 20 - root.prpShadowRoom
            contentWidth: Math.max(fields.width, fields.childrenRect.width) + root.prpShadowRoom
            contentHeight: fields.height + root.prpShadowRoom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Drawn while the rows go on past the view, so that the operator sees there is more.
            ScrollBar.vertical: ScrollBar {
                objectName: "vbarFields"
                policy: flickFields.contentHeight > flickFields.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
            ScrollBar.horizontal: ScrollBar {
                objectName: "hbarFields"
                policy: flickFields.contentWidth > flickFields.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            Column {
                id: fields
                width: flickFields.width - root.prpShadowRoom
                spacing: 10
            }
        },
        Row {
            id: rowButtons
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            anchors.margins: 20
            spacing: 20

            SButton {
                objectName: "btnSave"
                text: "Сохранить"
                enabled: root.prpCanSave
                onClicked: root.fnOnOkBtnPress()
            }
            SButton {
                objectName: "btnCancel"
                text: "Отмена"
                onClicked: root.close()
            }
        },
        FmProgress {
            id: fmSaving
            objectName: "fmSaving"
            text: "Производится сохранение данных..."
            prpShowBar: false
        }
    ]
    data: [
        FmMessageBoxYN {
            id: fmConfirm
            objectName: "fmConfirm"
            title: "Запрос"
            onDialogResultYes: root.fnOnOkBtnPress(true)
        },
        FmMessageBoxYN {
            id: fmCloseQuestion
            objectName: "fmCloseQuestion"
            title: "Запрос"
            prpStartOnNo: true
            onDialogResultYes: {
                root.prpCloseConfirmed = true
                root.close()
            }
        }
    ]
}
