// The head shared by every chat page: transcript, mailed transcript and previous chat. The chat
// window later calls setPreview(); whoever calls it must pass escaped text, since it sets innerHTML.
#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

// Builds the page from the doctype up to the opening body tag and leaves body and html open, so
// the caller appends the content and the closing tags, as clsChat::ChatHTML does. The scripts find
// their elements by id (survey, wrapup, chatbox, preview, lastelement, wrapupselect), so these ids
// must stay the same in the code that writes the body.
QString clsGlobals::ChatHTMLHeader(int surveyLines, bool scrollToBottom, int padding) const
{
    const QString eol = modGlobals::EOL;
    // Zero stands for the usual 5 pixels, so a caller cannot ask for no padding at all.
    const QString p = QString::number(padding == 0 ? 5 : padding);
    const QString grey = QStringLiteral("E6E6E6");
    const int screenLines = qMin(surveyLines, 8);
    // Each survey line takes 18 pixels, and a panel with lines gets 5 more. Three lines give 59,
    // twelve are held at eight and give 149, and none gives 0, so an empty panel takes no height.
    const QString screenHeight = QString::number(screenLines * 18 + (screenLines > 0 ? 5 : 0));
    // Paper cannot scroll, so the eight-line limit does not apply in print: twelve lines get 216
    // pixels.
    const QString printHeight = QString::number(surveyLines * 18);
    const QString font = WebFont();

    QString h;
    h.reserve(4096);
    // Ends each piece with the line end; the doctype below is appended as it comes, without one.
    auto line = [&](const QString &text) {
        h += text;
        h += eol;
    };

    h += WebDocType();
    line(QStringLiteral("<html>"));
    line(QStringLiteral("<head>"));
    line(QStringLiteral(" <title>") + AppName + QStringLiteral(" Chat</title>"));
    line(QStringLiteral(" <style>"));
    line(QStringLiteral("  @media screen {"));
    line(QStringLiteral("     html {border:0;}"));
    // The body itself never scrolls on screen. The chat container scrolls on its own, which keeps
    // the survey and the wrap-up bar in view above it.
    line(QStringLiteral("     body {border:0;margin:0;color: #303030;font-family:") + font +
         QStringLiteral(";font-size:80%;background-color:White;overflow:hidden;}"));
    line(QStringLiteral("     .chatcontainer {padding-left:") + p + QStringLiteral("px;padding-right:") + p +
         QStringLiteral("px;padding-top:10px;overflow-y:auto;height:100%;}"));
    // The height follows the number of lines up to the limit; overflow:auto lets the operator
    // scroll to the rest.
    line(QStringLiteral("     .surveybackground {background:#") + grey +
         QStringLiteral(";border-bottom:1px Solid #cccccc;height:") + screenHeight +
         QStringLiteral("px;overflow:auto;width:100%;font-size:90%;padding-top:5px;padding-bottom:5px;}"));
    // The bar has a fixed height and does not wrap, so a long row of wrap-up buttons scrolls
    // sideways instead of pushing the chat down.
    line(QStringLiteral("     .wrapupbackground {background:#") + grey +
         QStringLiteral(";border-top:1px;border-bottom:1px Solid #cccccc;height:50px;overflow-x:auto;"
                        "overflow-y:hidden;white-space: nowrap;width:100%;font-size:90%;padding-top:5px;"
                        "padding-bottom:5px;}"));
    line(QStringLiteral("   }"));
    line(QStringLiteral("  @media print {"));
    line(QStringLiteral("     body {font-family:") + font +
         QStringLiteral(";font-size:12px;background-color:White;}"));
    // In print the padding argument moves the left edge only; the right one stays at 5 pixels.
    line(QStringLiteral("     .chatcontainer {padding-left:") + p +
         QStringLiteral("px;padding-right:5px;padding-top:10px;clear:both;}"));
    line(QStringLiteral("     .surveybackground {background:#") + grey +
         QStringLiteral(";border-bottom:1px Solid #cccccc;height:") + printHeight +
         QStringLiteral("px;width:100%;padding-top:5px;padding-bottom:5px;}"));
    line(QStringLiteral("     .wrapupbackground {background:#") + grey +
         QStringLiteral(";border-top:1px;border-bottom:1px Solid #cccccc;height:60px;white-space: nowrap;"
                        "width:100%;font-size:90%;padding-top:5px;padding-bottom:5px;}"));
    line(QStringLiteral("   }"));
    // From here on the rules stand outside the media blocks and hold for screen and print alike.
    // clsChatLine::LineAsHTML writes the class names says, whispers and those starting with
    // "line", so a rename must be made in both places.
    line(QStringLiteral("  .says {color:Gray;padding-bottom:5px;}"));
    line(QStringLiteral("  .whispers {color:#336699;padding-bottom:5px;}"));
    line(QStringLiteral("  .lineoperator {padding-left:10px;padding-bottom:5px;}"));
    line(QStringLiteral("  .linetranslated {padding-left:10px;color:#408000;padding-bottom:5px;}"));
    line(QStringLiteral("  .linevisitor {padding-left:10px;color:blue;padding-bottom:5px;}"));
    line(QStringLiteral("  .linewhisper {padding-left:10px;color:#808080;padding-bottom:5px;}"));
    line(QStringLiteral("  .separator {padding-bottom:10px;border-top:1px;}"));
    line(QStringLiteral("  .surveyheader {font-weight:bold;float:left;padding-left:") + p +
         QStringLiteral("px;padding-bottom:3px;min-width:120px;}"));
    line(QStringLiteral("  .wrapupmessage {font-weight:bold;padding-left:") + p + QStringLiteral("px;}"));
    line(QStringLiteral("  .surveyvalue {float:left;padding-left:10px;padding-bottom:3px;}"));
    line(QStringLiteral("  .surveyline {clear:both;padding-bottom:5px;}"));
    line(QStringLiteral("  #preview {padding-left:10px;padding-bottom:5px;color:#004080;}"));
    line(QStringLiteral(" </style>"));
    // toBottom() has to exist in both cases, since scaleChat() and setPreview() call it without a
    // test; a page that should stay at its top gets an empty one. The scrolling form moves the
    // parent of lastelement, so that element must be a direct child of the scrolling box.
    if (scrollToBottom)
        line(
            QStringLiteral(" <script lang='javascript'>function toBottom() {var "
                           "target=document.getElementById('lastelement');target.parentNode.scrollTop=target."
                           "offsetTop;}</script>"));
    else
        line(QStringLiteral(" <script lang='javascript'>function toBottom() {}</script>"));
    // Two scripts on one line, as every stored transcript has them.
    line(QStringLiteral(
             " <script lang='javascript'>function scaleChat(){var wh=0;var "
             "w=document.getElementById('wrapup');if(w){wh=w.offsetHeight;};var "
             "sHeight=document.getElementById('survey').offsetHeight;var dHeight=window.innerHeight;var "
             "cHeight=dHeight-(sHeight+wh+10);var "
             "cBox=document.getElementById('chatbox');cBox.style.height=cHeight+'px';toBottom();}</"
             "script>") +
         QStringLiteral(" <script lang='javascript'>function wrapValue() {var "
                        "s=document.getElementById('wrapupselect');window.open(s.options[s.selectedIndex]."
                        "value,'_self');}</script>"));
    line(QStringLiteral(" <script lang='javascript'>function setPreview(v) {var "
                        "l=document.getElementById('preview');if(l){l.innerHTML=v;toBottom();}}</script>"));
    line(QStringLiteral("</head>"));
    // The chat box height is set in pixels, so it must be worked out again at each resize. With a
    // 600 pixel window, a survey of 70 and a wrap-up bar of 60, the box gets 600 - (70 + 60 + 10)
    // = 460. A missing wrap-up bar counts as 0, but survey and chatbox are read untested and must
    // be on the page.
    line(QStringLiteral("<body onload='scaleChat()' onresize='scaleChat()'>"));
    return h;
}
