.pragma library

// Form paths are relative to the file that uses them: "forms/..." for files at the root of the tree,
// "../..." for files one folder down, a bare file name for a file in the same folder.
var formError = "forms/FmError.qml"
var formErrorT = "FmError.qml"
var formAbout = "forms/FmAbout.qml"
var formReportU = "../forms/FmReport.qml"
var formInfoU = "../forms/FmInfo.qml"
var defaultBg = "components/splash_bg.jpg"
var defaultBgUp1 = "../components/splash_bg.jpg"

var _DEFLT_DATE_FORMAT = "dd.MM.yyyy"
var _DEFLT_DATETIME_FORMAT = "dd.MM.yyyy hh:mm:ss"
var _DEFLT_NO_NAME_OF_GROUP_DEFINED = "<НЕ НАЗНАЧЕНА>"
