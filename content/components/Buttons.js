.pragma library

var btnInformation = "btn/Information.svg"
