#pragma once
// The About window: the product and its version, the logo, the maker's notices and two buttons to
// the maker's web pages. One window for the program: File > "About Brelvo" creates it in front of
// the main window, closing it destroys it, and the next use creates a fresh one.
#include <QWidget>

class QLabel;
class QPushButton;

class WindowAbout : public QWidget
{
    Q_OBJECT
public:
    // The maker's support-request page; the home page is the one the login dialog links to.
    static inline const QString SupportUrl = QStringLiteral("https://www.brelvo.com/support/");

    // Shows the window in front of parent, centred over it; creates it when there is none.
    static WindowAbout *ShowWithin(QWidget *parent);
    // The open window, or nullptr; never creates one.
    static WindowAbout *Existing();
    // Closes the window when one is open (the main window's shut-down).
    static void CloseIfOpen();

    // Rewrites the texts from the application's name and version; runs each time the window
    // becomes the active window.
    void Activate();
    void btnBrelvo_Action();
    void btnEmailSupport_Action();

    QLabel *Canvas1() const { return m_canvas1; }
    QLabel *lblProduct() const { return m_lblProduct; }
    QLabel *lblBuild() const { return m_lblBuild; }
    QPushButton *btnBrelvo() const { return m_btnBrelvo; }
    QPushButton *btnEmailSupport() const { return m_btnEmailSupport; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit WindowAbout(QWidget *parent);

    QLabel *m_canvas1;
    QLabel *m_lblProduct;
    QLabel *m_lblBuild;
    QLabel *m_label2;
    QLabel *m_label3;
    QPushButton *m_btnBrelvo;
    QPushButton *m_btnEmailSupport;
};
