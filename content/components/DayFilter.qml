import QtQuick
import "../forms"

// A day filter: typed as dd.MM.yyyy or chosen in the calendar; empty means every day (the journals)
// or the screen's own default (the reports).
Row {
    id: root

    readonly property date _DEFAULT_DATE: new Date(0, 0, 0)
    property alias text: edtDate.text
    property alias placeholderText: edtDate.placeholderText
    property alias tooltip: edtDate.tooltip
    property string calendarTooltip: "Выбрать дату"
    property string calendarText: "🗓️"
    // The width of the field with its "x".
    property int fieldWidth: 160
    // The default date (every day) for an empty text, undefined while the text is no date.
    readonly property var prpDate: parsedDate(edtDate.text)

    // Enter, clearing or a calendar choice: the journal reloads.
    signal apply()
    // The calendar's choice, just written into the field (before apply).
    signal calendarChosen()

    function parsedDate(text) {
        var d = main_helper.parsedDate(text)
        return d === null ? _DEFAULT_DATE : d
    }

    spacing: 8

    FilterField {
        id: edtDate
        objectName: "edtDate"
        designWidth: root.fieldWidth
        placeholderText: "<ВЕСЬ ПЕРИОД>"
        tooltip: "Дата журнала"
        field.validator: RegularExpressionValidator { regularExpression: /[0-9]{0,2}.[0-9]{0,2}.[0-9]{0,4}/ }
        field.color: root.prpDate === undefined ? "red" : "black"
        onApply: root.apply()
    }
    BtnSmall {
        objectName: "btnCalendar"
        text: root.calendarText
        tooltipText: root.calendarTooltip
        onClicked: {
            var d = root.prpDate
            fmCalendar.selectedDate = d === undefined || d.getTime() === root._DEFAULT_DATE.getTime() ? new Date() : d
            fmCalendar.show()
        }
    }

    FmCalendar {
        id: fmCalendar
        objectName: "fmCalendar"
        onDialogResultYes: {
            edtDate.text = fmCalendar.selectedDateText
            root.calendarChosen()
            root.apply()
        }
    }
}
