.pragma library

// Values of a warehouse document's "Type".
var _WHD_INCOME = "Income"
var _WHD_POSTING = "Posting"
var _WHD_MOVE = "Move"
var _WHD_WRITEOFF = "Writeoff"
var _WHD_SETPRICE = "Setprice"
