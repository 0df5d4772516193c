.pragma library

// Colour table of the user interface; every screen takes its colours from here.
var darkGradientColor = "#FF1C7385"
var lightGradientColor = "#FF91C9B6"
var toolbarBackColor = "#FF1C7385"
var toolbarTabBackColor = "#FF065D6F"
var btnBorderColor = "#FFDAEDE6"
var btnNormalBackColor = "#FF1C7385"
var btnPressedBackColor = "#AA8EE5F7"
var btnCaptionColor = "#FF91C9B6"
var checkBackColor = "#DDDDDD"
var tableBgNormal = "white"
var tableBgSelected = "lightgreen"
