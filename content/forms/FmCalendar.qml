import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import "../components"
import "../components/ColorsMain.js" as Colors
import "../components/Params.js" as Params
import "../components/Sizes.js" as Sizes

// Date picker; "_DATE_ALL_PERIOD" in selectedDate means "no date".
Window {
    id: root

    readonly property string log_id: "QFM_CALENDAR"
    readonly property date _DATE_ALL_PERIOD: new Date(0, 0, 0)
    property date selectedDate: new Date()
    property string selectedDateText: ""
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
    property int prpShownMonth: new Date().getMonth()
    property int prpShownYear: new Date().getFullYear()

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
    // The grid's dates stand for calendar days but Qt hands them over as midnight UTC, which is
    // another day west of Greenwich and never equals a local midnight elsewhere; take the day back.
    function gridDay(d) {
        if (d.getUTCHours() === 0 && d.getUTCMinutes() === 0 && d.getUTCSeconds() === 0)
            return new Date(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate())
        return new Date(d.getFullYear(), d.getMonth(), d.getDate())
    }
    function nextMonth() {
        if (prpShownMonth === 11) {
            prpShownMonth = 0
            prpShownYear++
        } else {
            prpShownMonth++
        }
    }
    function prevMonth() {
        if (prpShownMonth === 0) {
            prpShownMonth = 11
            prpShownYear--
        } else {
            prpShownMonth--
        }
    }
    function fnOnDateChange(date) {
        selectedDate = midnight(date)
        selectedDateText = Qt.formatDate(selectedDate, Params._DEFLT_DATE_FORMAT)
        console.log(log_id, "pick date:", selectedDateText)
    }
    function showToday() {
        var today = new Date()
        prpShownMonth = today.getMonth()
        prpShownYear = today.getFullYear()
        fnOnDateChange(today)
    }
    function accept() {
        root.dialogResultYes()
        root.close()
    }

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    width: Sizes.fit(350, Screen.desktopAvailableWidth)
    height: Sizes.fit(480, Screen.desktopAvailableHeight)
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Colors.darkGradientColor

    onVisibleChanged: {
        if (visible) {
            prepare()
            contentRoot.forceActiveFocus()
        }
    }

    Item {
        id: contentRoot
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: root.close()

        CloseCross {
            objectName: "btnClose"
            onClicked: root.close()
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 10
            anchors.topMargin: 40
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                OText {
                    objectName: "btnPrevMonth"
                    text: "<"
                    font.bold: true
                    prpFontPointSize: root.prpFontPointSize * 1.5
                    MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: root.prevMonth() }
                }
                OText {
                    objectName: "txtMonth"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: Qt.locale().standaloneMonthName(root.prpShownMonth, Locale.ShortFormat) + " " + root.prpShownYear
                    prpFontPointSize: root.prpFontPointSize
                }
                OText {
                    objectName: "btnNextMonth"
                    text: ">"
                    font.bold: true
                    prpFontPointSize: root.prpFontPointSize * 1.5
                    MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: root.nextMonth() }
                }
            }

            DayOfWeekRow {
                Layout.fillWidth: true
                locale: Qt.locale("ru_RU")
                delegate: Text {
                    required property string shortName
                    text: shortName
                    horizontalAlignment: Text.AlignHCenter
                    font.bold: true
                    font.pointSize: root.prpFontPointSize
                    color: "#99ffffff"
                }
            }

            MonthGrid {
                id: grid
                objectName: "monthGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                month: root.prpShownMonth
                year: root.prpShownYear
                locale: Qt.locale("ru_RU")
                onClicked: (date) => root.fnOnDateChange(root.gridDay(date))
                delegate: Rectangle {
                    required property var model
                    readonly property bool isSelected: root.gridDay(model.date).getTime() === root.selectedDate.getTime()

                    color: isSelected ? "white" : Colors.darkGradientColor
                    border.color: isSelected ? "black" : "transparent"
                    opacity: model.month === grid.month ? 1.0 : 0.3
                    Text {
                        anchors.centerIn: parent
                        text: model.day
                        font.bold: true
                        font.pointSize: root.prpFontPointSize
                        color: parent.isSelected ? "black" : "white"
                    }
                }
            }

            Text {
                objectName: "lnkToday"
                Layout.alignment: Qt.AlignHCenter
                text: "Сегодня " + Qt.formatDate(new Date(), Params._DEFLT_DATE_FORMAT)
                font.underline: true
                font.pointSize: root.prpFontPointSize
                color: "white"
                MouseArea { anchors.fill: parent; onClicked: root.showToday() }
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
}
