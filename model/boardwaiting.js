// The main window's tick, and the board itself, write a box's waiting time with
// updateWaiting(box id, text, seconds). The last write for each box is kept in `latest`, so that
// a box built again later shows it.
var latest = {};

// The waiting element may be missing (the box of a finished chat, a page mid-reload): the colour
// change must not stop at it. The text goes into the element's one text node where it has one,
// and a class is written only when it changes: a new node or class each second in every box in
// view leaves the engine garbage to collect and styles to work out again. Only a box in the queue
// takes the colours of its wait: a taken chat's box (class "chatting") keeps its own look.
function updateWaiting(id, value, secs) {
    latest[id] = [value, secs];
    var w = document.getElementById('wait' + id);
    var c = document.getElementById('chat' + id);
    if (c && (' ' + c.className + ' ').indexOf(' chatting ') >= 0) {
        c = null;
    }
    if (w) {
        var t = w.firstChild;
        if (t && t.nodeType === 3 && !t.nextSibling) {
            if (t.data !== value) {
                t.data = value;
            }
        } else {
            w.textContent = value;
        }
    }
    if (c) {
        var cn;
        if (secs < 30) {
            cn = 'chat';
        }
        if (secs >= 30 && secs < 60) {
            cn = 'chat waitingchat30';
        }
        if (secs >= 60) {
            cn = 'chat waitingchat60';
            if (w && w.className !== 'waitedlong') {
                w.className = 'waitedlong';
            }
        }
        if (c.className !== cn) {
            c.className = cn;
        }
    }
}
