import QtQuick
import "Sizes.js" as Sizes

// The options of a report: entries given by the page as fldText (shown) and fldValue (the option).
ReportChoice {
    objectName: "cbxOptions"
    width: Sizes.fit(150, Screen.desktopAvailableWidth)
    prpAllText: "<НЕТ ОПЦИЙ>"
    prpCountFormat: "Опций +%1"
}
