// The chats board: one box per chat, only the boxes of the rows in and near the view in the page.
//
// The page holds every box's HTML (boxData, [id, HTML] each, read from the JSON elements of class
// "boxdata" at the end of the body: the engine reads JSON far faster than a script of that size)
// and builds a box when its row comes near the view and drops it when the row leaves, with a
// spacer above and below taking the height of the rows left out, so that a tick, a scroll or the
// engine's clean-up goes through tens of boxes however many thousand chats wait.
//
// The rows stand as the boxes flow: how many boxes fit in a row and how far apart rows are is read
// from the first boxes when the page is made and when the view changes its size; then the row of
// the box that was first in view is scrolled to again and its boxes are built there and then: the
// engine fires that scroll's event at a later frame, and until then the view would show the empty
// spacer. A box built again shows the last waiting time and colour written for it (updateWaiting
// keeps them in `latest`).
//
// The client's tick hands the board the milliseconds since the page was made, once each whole
// second of them; the board writes the waiting times of the boxes in view whose whole seconds have
// changed, in the client's words, and of boxes scrolled or resized into view at once. The times in view all turn over at the same tick, so
// that a second costs one frame, not one for each tick. Boxes in view are worked out from those
// row figures and the scroll position: a tick reads no position, which after a write would lay
// the page out again. A view with no height yet (never shown) writes all the boxes built.
//
// A change of a few chats does not make the page again: the client hands their boxes to setBoxes,
// which puts each in its place, builds it there when its row is in the page, and adds the boxes of
// chats that came at the end.

// A wait of s seconds in the client's words (clsChattingVisitor::WaitedForText).
function waitedFor(s) {
    if (s <= 0) {
        return '';
    }
    if (s < 60) {
        return s + ' Seconds';
    }
    var m = Math.floor(s / 60), r = s - 60 * m;
    return m + (m > 1 ? ' Minutes' : ' Minute') + (r > 0 ? ' ' + r + ' Seconds' : '');
}

var boxData = [];   // [id, HTML] of every box, in page order
var built = [];     // the box element of each index in [from, to); undefined elsewhere
var perRow = 0;     // boxes to a row; 0 until measured
var pitch = 0;      // pixels from one row's top to the next; 0 when all boxes stand in one row
var boxHeight = 0;  // a box's height in pixels
var firstTop = 0;   // the first row's top in the document
var from = 0, to = 0;  // the boxes built: [from, to)
var above = null, below = null;  // the spacers standing for the rows left out
var maker = null;   // the element whose innerHTML turns a box's HTML into its element
var shownAt = 0;    // the milliseconds since the page was made, as of the client's last tick
var spacedRows = 0; // the rows the spacers were last sized for
var pending = [];   // boxes handed to setBoxes before the page's own box data was read

// Builds box i in front of the node `before`, followed by a space as between boxes written in
// the page, and shows the last waiting time written for it.
function buildBox(i, before) {
    maker.innerHTML = boxData[i][1];
    var b = maker.firstElementChild;
    b.gap = document.createTextNode(' ');
    document.body.insertBefore(b, before);
    document.body.insertBefore(b.gap, before);
    built[i] = b;
    var u = latest[boxData[i][0]];
    if (u) {
        updateWaiting(boxData[i][0], u[0], u[1]);
    }
}

// Makes the boxes [f, t) the ones in the page: drops those outside, keeps those already built
// and builds the rest in order around them.
function showRange(f, t) {
    var i;
    for (i = from; i < to; i++) {
        if (i < f || i >= t) {
            built[i].gap.remove();
            built[i].remove();
            built[i] = undefined;
        }
    }
    var kf = Math.max(f, from), kt = Math.min(t, to), keep = kf < kt, a = keep ? built[kf] : below;
    for (i = f; i < (keep ? kf : t); i++) {
        buildBox(i, a);
    }
    if (keep) {
        for (i = kt; i < t; i++) {
            buildBox(i, below);
        }
    }
    from = f;
    to = t;
}

// Reads the row figures from the first boxes laid out with no spacer above them.
function measureRows() {
    above.style.height = '0px';
    below.style.height = '0px';
    var n = boxData.length, k = Math.min(n, 200), i;
    showRange(0, k);
    var r = built[0].getBoundingClientRect();
    perRow = k;
    pitch = 0;
    boxHeight = r.bottom - r.top;
    for (i = 1; i < k; i++) {
        var t = built[i].getBoundingClientRect().top;
        if (t > r.top) {
            perRow = i;
            pitch = t - r.top;
            break;
        }
    }
    firstTop = r.top + window.scrollY;
}

// Builds the boxes of the rows in and near the view (two rows either side) and sizes the spacers.
// False while the page is still being read: the box data is not all there yet.
function placeBoxes() {
    if (!above) {
        if (document.readyState === 'loading') {
            return false;
        }
        var d = document.querySelectorAll('.boxdata');
        for (var k = 0; k < d.length; k++) {
            Array.prototype.push.apply(boxData, JSON.parse(d[k].textContent));
            d[k].remove();
        }
        for (k = 0; k < pending.length; k++) {
            storeBox(pending[k]);
        }
        pending = [];
        maker = document.createElement('div');
        above = document.createElement('div');
        below = document.createElement('div');
        document.body.insertBefore(above, document.body.firstChild);
        document.body.appendChild(below);
    }
    var n = boxData.length;
    if (!n) {
        return true;
    }
    if (!perRow) {
        measureRows();
    }
    if (!pitch) {
        showRange(0, n);
        return true;
    }
    var rows = Math.ceil(n / perRow), h = window.innerHeight || 800, s = window.scrollY - firstTop;
    var r0 = Math.max(0, Math.floor(s / pitch) - 2), r1 = Math.min(rows, Math.ceil((s + h) / pitch) + 2);
    var f = r0 * perRow, t = Math.min(n, r1 * perRow);
    if (f === from && t === to && rows === spacedRows) {
        return true;
    }
    showRange(f, t);
    spacedRows = rows;
    above.style.height = (r0 * pitch) + 'px';
    below.style.height = ((rows - r1) * pitch) + 'px';
    return true;
}

// The client's tick: `now` is the milliseconds since the page was made. Writes the waiting time
// of each box in view whose whole seconds have changed since it was last written.
function tickWaiting(now) {
    shownAt = now;
    if (!placeBoxes()) {
        return;
    }
    var h = window.innerHeight, lo = from, hi = to;
    if (h > 0 && pitch) {
        var s = window.scrollY - firstTop;
        lo = Math.max(from, (Math.floor((s - boxHeight) / pitch) + 1) * perRow);
        hi = Math.min(to, Math.ceil((s + h) / pitch) * perRow);
    }
    for (var i = lo; i < hi; i++) {
        var b = built[i], w = b.waitedIn;
        if (w === undefined) {
            w = b.waitedIn = b.querySelector('[data-waited]');
        }
        if (!w) {
            continue;
        }
        // The whole seconds waited when the page was made: the times of all the boxes in view then
        // turn over together, at one tick a second, and the other tick writes nothing. Each write
        // is a frame the engine draws and hands to the window, and changes to tell the
        // accessibility bridge. A time shown is within a second of the exact one and never ahead
        // of it, so that a wait that ends stops where it stood or a little later, never earlier.
        var secs = Math.floor(+w.getAttribute('data-waited') / 1000) + Math.floor(now / 1000);
        if (secs < 0) {
            secs = 0;
        }
        if (w.shownSecs !== secs) {
            w.shownSecs = secs;
            updateWaiting(w.id.substring(4), waitedFor(secs), secs);
        }
    }
}

// Keeps a box the client handed over, [index, [id, HTML]], in the box data: in its place, or at the
// end for a new one. The last waiting time written for the box went with its old HTML.
function storeBox(change) {
    boxData[change[0]] = change[1];
    delete latest[change[1][0]];
}

// The client's word that some boxes changed or came, each as [index, [id, HTML]], the HTML made when
// the page was made, as the page's own. A box in the page is built again in its place, the boxes of
// new rows near the view are built, and the boxes in view are written at once.
function setBoxes(changes) {
    if (!above && document.readyState === 'loading') {
        Array.prototype.push.apply(pending, changes);
        return;
    }
    placeBoxes();
    var n = boxData.length;
    for (var k = 0; k < changes.length; k++) {
        var i = changes[k][0], old = built[i];
        storeBox(changes[k]);
        if (i >= from && i < to && old) {
            buildBox(i, old);
            old.gap.remove();
            old.remove();
        }
    }
    if (boxData.length !== n) {
        // Boxes that all stood in one row may now need more: the rows are measured again.
        if (!pitch) {
            perRow = 0;
        }
        placeBoxes();
    }
    if (shownAt) {
        tickWaiting(shownAt);
    }
}

window.addEventListener('DOMContentLoaded', placeBoxes);

// Boxes scrolled into view are built and written at once, not at the next tick.
window.addEventListener('scroll', function() {
    placeBoxes();
    if (shownAt) {
        tickWaiting(shownAt);
    }
});

// A new size lays the rows out anew: measure them again and scroll back to the row of the box
// that was first in view.
window.addEventListener('resize', function() {
    if (!above) {
        return;
    }
    var b = pitch ? Math.max(0, Math.floor((window.scrollY - firstTop) / pitch)) * perRow : 0;
    perRow = 0;
    placeBoxes();
    if (b > 0 && pitch) {
        window.scrollTo(0, firstTop + Math.floor(b / perRow) * pitch);
        placeBoxes();
    }
    // Boxes that came into view are written at once: the client hands over a tick only when a
    // second turns over.
    if (shownAt) {
        tickWaiting(shownAt);
    }
});
