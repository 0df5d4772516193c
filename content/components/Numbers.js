.pragma library

// Rounding of money, quantities and prices as the records round them: halves up, the scaled value
// read as the decimal number its 15 significant digits show (a typed 1.005 is held as 1.00499...).
function asDecimal(scaled) {
    return isFinite(scaled) ? Number(scaled.toPrecision(15)) : scaled
}

function roundTo(value, decimals) {
    var factor = Math.pow(10, decimals)
    return Math.floor(asDecimal(value * factor) + 0.5) / factor
}

function truncTo(value, decimals) {
    var factor = Math.pow(10, decimals)
    return Math.trunc(asDecimal(value * factor)) / factor
}
