#pragma once
// The controls the settings windows share, named as the windows' code calls them, so that tests
// and accessibility tools find them by name.
#include <QString>
#include <Qt>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace SettingsFields {

// A widget made with args and given the name.
template<class W, class... Args> W *Named(const char *name, Args &&...args)
{
    auto *widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A one-line field; limit > 0 caps its length, password masks it.
QLineEdit *LineEdit(QWidget *parent, const char *name, int limit = -1, bool password = false);
QCheckBox *CheckBox(QWidget *parent, const char *name, const char *caption);
// A caption shown as plain text: a setting's name never turns into markup.
QLabel *Caption(QWidget *parent, const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// A number typed into a field, cut to the range of an int.
int ToInt(qint64 n);

// Writes what a control holds now only when the operator changed it since the page was loaded: a
// setting that changed elsewhere while the window was open (the server's new password) is kept.
template<class T> void SaveChanged(const T &now, const T &loaded, T &setting)
{
    if (now != loaded)
        setting = now;
}

} // namespace SettingsFields
