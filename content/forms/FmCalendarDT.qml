import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import "../components"
import "../components/Dialogs.js" as Dialogs
import "../components/ColorsMain.js" as Colors
import "../components/Params.js" as Params
import "../components/Sizes.js" as Sizes

// Date and time picker.
DialogFrame {
    id: root

    // Read first, then typed or moved in.
    prpBoxKind: Dialogs.boxChooser

    readonly property string log_id: "QFM_CALENDDT"
    readonly property date _DATE_ALL_PERIOD: new Date(0, 0, 0)
    property date selectedDate: new Date()
    property string selectedDateText: ""
    property alias prpShownMonth: picker.shownMonth
    property alias prpShownYear: picker.shownYear

    signal dialogResultYes()

    function formatText(d) {
        return d.toLocaleString(Qt.locale(), Params._DEFLT_DATETIME_FORMAT)
    }
    function prepare() {
        var d = selectedDate
        if (d.getTime() === _DATE_ALL_PERIOD.getTime())
            d = new Date()
        spHour.value = d.getHours()
        spMin.value = d.getMinutes()
        spSec.value = d.getSeconds()
        prpShownMonth = d.getMonth()
        prpShownYear = d.getFullYear()
        fnOnDateChange(d)
    }
    // Every change of day or of a spin box puts the spin boxes' time on the chosen day.
    function fnOnDateChange(date) {
        selectedDate = new Date(date.getFullYear(), date.getMonth(), date.getDate(),
                                spHour.value, spMin.value, spSec.value, 0)
        selectedDateText = formatText(selectedDate)
        console.log(log_id, "pick date:", selectedDateText)
    }
    function refreshTime() {
        selectedDate = new Date()
        selectedDateText = formatText(selectedDate)
    }
    function accept() {
        root.dialogResultYes()
        root.close()
    }

    width: Sizes.fit(850, Screen.desktopAvailableWidth)
    height: Sizes.fit(500, Screen.desktopAvailableHeight)
    color: Colors.darkGradientColor

    onVisibleChanged: {
        if (visible) {
            prepare()
            takeKeys()
        }
    }

    // The buttons keep a row of their own under the month and the time: at a large font the month's
    // grid fills all the height it is given.
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        anchors.topMargin: 40
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 20

            MonthPicker {
                id: picker
                Layout.preferredWidth: 380
                Layout.fillHeight: true
                selectedDate: root.selectedDate
                prpFontPointSize: root.prpFontPointSize
                onPicked: (day) => root.fnOnDateChange(day)
            }

            GridLayout {
                Layout.alignment: Qt.AlignTop
                columns: 2
                rowSpacing: 10
                columnSpacing: 10

                OText { text: "Час"; prpFontPointSize: root.prpFontPointSize }
                SpinBox {
                    id: spHour
                    objectName: "spHour"
                    from: 0
                    to: 23
                    editable: true
                    font.pointSize: root.prpFontPointSize
                    onValueModified: root.fnOnDateChange(root.selectedDate)
                }
                OText { text: "Мин"; prpFontPointSize: root.prpFontPointSize }
                SpinBox {
                    id: spMin
                    objectName: "spMin"
                    from: 0
                    to: 59
                    editable: true
                    font.pointSize: root.prpFontPointSize
                    onValueModified: root.fnOnDateChange(root.selectedDate)
                }
                OText { text: "Сек"; prpFontPointSize: root.prpFontPointSize }
                SpinBox {
                    id: spSec
                    objectName: "spSec"
                    from: 0
                    to: 59
                    editable: true
                    font.pointSize: root.prpFontPointSize
                    onValueModified: root.fnOnDateChange(root.selectedDate)
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 10
            Layout.bottomMargin: 10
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
