.pragma library

// A saved window place is kept only while the window's top strip (where its title bar is) can be
// reached on some screen; otherwise the window comes back, centred, on the first screen, no larger
// than that screen.
var kMinVisibleWidth = 100
var kTitleStripHeight = 30

function isReachable(place, screens) {
    for (var i = 0; i < screens.length; i++) {
        var s = screens[i]
        var visibleW = Math.min(place.x + place.w, s.virtualX + s.width) - Math.max(place.x, s.virtualX)
        var visibleH = Math.min(place.y + kTitleStripHeight, s.virtualY + s.height) - Math.max(place.y, s.virtualY)
        if (visibleW >= Math.min(kMinVisibleWidth, place.w) && visibleH >= Math.min(kTitleStripHeight, place.h) / 2)
            return true
    }
    return false
}

function fitToScreens(place, screens) {
    if (!screens || screens.length === 0 || isReachable(place, screens))
        return place
    var s = screens[0]
    var w = Math.min(place.w, s.width)
    var h = Math.min(place.h, s.height)
    return {
        x: s.virtualX + Math.floor((s.width - w) / 2),
        y: s.virtualY + Math.floor((s.height - h) / 2),
        w: w,
        h: h
    }
}

// A window of w by h centred over its owner window, else over its screen; null for neither gives 0,0.
function centredOver(w, h, owner, screen) {
    if (owner && owner.width > 0 && owner.height > 0)
        return { x: owner.x + Math.floor((owner.width - w) / 2), y: owner.y + Math.floor((owner.height - h) / 2), w: w, h: h }
    if (screen && screen.width > 0 && screen.height > 0)
        return { x: screen.virtualX + Math.floor((screen.width - w) / 2),
                 y: screen.virtualY + Math.floor((screen.height - h) / 2), w: w, h: h }
    return { x: 0, y: 0, w: w, h: h }
}

// The place moved, not resized, so that its top left corner (where the title is) lies on the screen.
function topLeftOnScreen(place, screen) {
    if (!screen || !(screen.width > 0) || !(screen.height > 0))
        return place
    var maxX = screen.virtualX + Math.max(0, screen.width - place.w)
    var maxY = screen.virtualY + Math.max(0, screen.height - place.h)
    return { x: Math.max(screen.virtualX, Math.min(place.x, maxX)), y: Math.max(screen.virtualY, Math.min(place.y, maxY)),
             w: place.w, h: place.h }
}

// A window's settings keep its place as stngs_x, stngs_y, stngs_w and stngs_h.

// The place the settings keep, or null for none. With originIsNone a place at 0,0 counts as none:
// that is where earlier versions put every window they never placed.
function savedPlace(settings, originIsNone) {
    if (!(settings.stngs_w > 0 && settings.stngs_h > 0))
        return null
    if (originIsNone && settings.stngs_x === 0 && settings.stngs_y === 0)
        return null
    return { x: settings.stngs_x, y: settings.stngs_y, w: settings.stngs_w, h: settings.stngs_h }
}

// Puts the window where its settings say it was left, else at place, and keeps the result in the settings.
// A place remembered under a smaller font grows to what the window needs now, and then moves left and up
// as far as it must to stay whole on its screen.
function restore(window, settings, place, logId, originIsNone) {
    var saved = savedPlace(settings, originIsNone)
    if (saved)
        place = saved
    var grown = place.w < window.minimumWidth || place.h < window.minimumHeight
    place.w = Math.max(place.w, window.minimumWidth)
    place.h = Math.max(place.h, window.minimumHeight)
    var fitted = fitToScreens(place, Qt.application.screens)
    if (grown)
        fitted = topLeftOnScreen(fitted, window.screen)
    if (fitted !== place)
        console.log(logId, "window place moved onto the screen", fitted.x, fitted.y, fitted.w, fitted.h)
    window.x = fitted.x
    window.y = fitted.y
    window.width = fitted.w
    window.height = fitted.h
    store(window, settings)
}

// The window's place put in its settings, which write it a little later.
function store(window, settings) {
    settings.stngs_x = window.x
    settings.stngs_y = window.y
    settings.stngs_w = window.width
    settings.stngs_h = window.height
}

// Written at once, for a window whose next copy may open before the settings' delayed write.
function writeNow(window, settings) {
    settings.setValue("stngs_x", window.x)
    settings.setValue("stngs_y", window.y)
    settings.setValue("stngs_w", window.width)
    settings.setValue("stngs_h", window.height)
}
