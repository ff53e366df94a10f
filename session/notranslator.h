#pragma once
#include "session/translator.h"

// Translates nothing: every text goes out as written.
class NoTranslator : public Translator
{
public:
    void Translate(const Request &, Done done) override { done(true, QString()); }
};
