/*
 * Makes line edits, check boxes and captions that belong to the parent passed in, and narrows
 * 64-bit numbers to int.
 */
#include "ui/settings/settingsfields.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <climits>

namespace SettingsFields {

QLineEdit *LineEdit(QWidget *parent, const char *name, int limit, bool password)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Zero or a negative limit leaves Qt's own maximum in force, so 0 does not give a field that
    // accepts nothing.
    if (limit > 0)
        edit->setMaxLength(limit);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QCheckBox *CheckBox(QWidget *parent, const char *name, const char *caption)
{
    auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLabel *Caption(QWidget *parent, const QString &text, Qt::Alignment align)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    return l;
}

int ToInt(qint64 n)
{
    // The clamp comes before the cast: 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number.
    return int(std::clamp<qint64>(n, INT_MIN, INT_MAX));
}

} // namespace SettingsFields
