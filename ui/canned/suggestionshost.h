#pragma once
// What the suggested-responses window needs of the chat window it stands beside: the window it
// floats over, the input its responses go into, the chat it follows, and the switch that says
// whether it is wanted. The chat window implements it; the suggestions never see the chat window
// itself.
#include <memory>

class QPlainTextEdit;
class WebServices;
class QWidget;
class clsChattingVisitor;

class SuggestionsHost
{
public:
    virtual ~SuggestionsHost() = default;
    virtual QWidget *SuggestionsAnchor() = 0;
    virtual QPlainTextEdit *SuggestionsInput() = 0;
    // The chat shown; may be null.
    virtual std::shared_ptr<clsChattingVisitor> SuggestionsChat() const = 0;
    // True while the operator has the suggestions switched on.
    virtual bool SuggestionsWanted() const = 0;
    virtual void SetSuggestionsWanted(bool wanted) = 0;
    // Where "Add New" files a response; null: it cannot be filed.
    virtual WebServices *SuggestionsServices() const { return nullptr; }
};
