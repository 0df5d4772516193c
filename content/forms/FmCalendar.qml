import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import "../components"
import "../components/Dialogs.js" as Dialogs
import "../components/ColorsMain.js" as Colors
import "../components/Params.js" as Params
import "../components/Sizes.js" as Sizes

// Date picker; "_DATE_ALL_PERIOD" in selectedDate means "no date".
DialogFrame {
    id: root

    // Read first, then typed or moved in.
    prpBoxKind: Dialogs.boxChooser

    readonly property string log_id: "QFM_CALENDAR"
    readonly property date _DATE_ALL_PERIOD: new Date(0, 0, 0)
    property date selectedDate: new Date()
    property string selectedDateText: ""
    property alias prpShownMonth: picker.shownMonth
    property alias prpShownYear: picker.shownYear

    signal dialogResultYes()

    function midnight(d) {
        return new Date(d.getFullYear(), d.getMonth(), d.getDate())
    }
    function prepare() {
        var d = selectedDate
        if (d.getTime() === _DATE_ALL_PERIOD.getTime())
            d = new Date()
        selectedDate = midnight(d)
        selectedDateText = Qt.formatDate(selectedDate, Params._DEFLT_DATE_FORMAT)
        prpShownMonth = selectedDate.getMonth()
        prpShownYear = selectedDate.getFullYear()
    }
    function fnOnDateChange(date) {
        selectedDate = midnight(date)
        selectedDateText = Qt.formatDate(selectedDate, Params._DEFLT_DATE_FORMAT)
        console.log(log_id, "pick date:", selectedDateText)
    }
    function accept() {
        root.dialogResultYes()
        root.close()
    }

    width: Sizes.fit(350, Screen.desktopAvailableWidth)
    height: Sizes.fit(480, Screen.desktopAvailableHeight)
    color: Colors.darkGradientColor

    onVisibleChanged: {
        if (visible) {
            prepare()
            takeKeys()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        anchors.topMargin: 40
        spacing: 6

        MonthPicker {
            id: picker
            Layout.fillWidth: true
            Layout.fillHeight: true
            selectedDate: root.selectedDate
            prpFontPointSize: root.prpFontPointSize
            onPicked: (day) => root.fnOnDateChange(day)
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 20
            SButton {
                objectName: "btnOk"
                text: "OK"
                onClicked: root.accept()
            }
            SButton {
                objectName: "btnCancel"
                text: "Отмена"
                onClicked: root.close()
            }
        }
    }
}
