import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "ColorsMain.js" as Colors
import "Params.js" as Params

// The month of the calendars: its name with arrows to the months around it, the days of the week,
// the grid with the chosen day marked, and a link to today. A day clicked or today comes out
// through "picked" as a local date; the calendar decides what the choice means.
ColumnLayout {
    id: root

    property int shownMonth: new Date().getMonth()
    property int shownYear: new Date().getFullYear()
    property date selectedDate: new Date()
    property real prpFontPointSize: 10

    signal picked(var day)

    function sameDay(a, b) {
        return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
    }
    // The grid's dates stand for calendar days but Qt hands them over as midnight UTC, which is
    // another day west of Greenwich and never equals a local midnight elsewhere; take the day back.
    function gridDay(d) {
        if (d.getUTCHours() === 0 && d.getUTCMinutes() === 0 && d.getUTCSeconds() === 0)
            return new Date(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate())
        return new Date(d.getFullYear(), d.getMonth(), d.getDate())
    }
    function nextMonth() {
        if (shownMonth === 11) {
            shownMonth = 0
            shownYear++
        } else {
            shownMonth++
        }
    }
    function prevMonth() {
        if (shownMonth === 0) {
            shownMonth = 11
            shownYear--
        } else {
            shownMonth--
        }
    }
    function showToday() {
        var today = new Date()
        shownMonth = today.getMonth()
        shownYear = today.getFullYear()
        picked(today)
    }

    objectName: "monthPicker"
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
            text: Qt.locale().standaloneMonthName(root.shownMonth, Locale.ShortFormat) + " " + root.shownYear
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
        month: root.shownMonth
        year: root.shownYear
        locale: Qt.locale("ru_RU")
        onClicked: (date) => root.picked(root.gridDay(date))
        delegate: Rectangle {
            required property var model
            readonly property bool isSelected: root.sameDay(root.gridDay(model.date), root.selectedDate)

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
}
