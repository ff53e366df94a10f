/*
 * Checks the sheet that lists skills for a transfer: which rows it shows, how a group is found by
 * its ID, and that only Cancel closes it among the actions tried here. setSkills() feeds the
 * shared skill store through the same Update() call a message would use, and it must run before
 * ShowWithin(), because the rows are taken when the sheet opens. Rows() then flattens the tree
 * into short strings for comparison.
 */
#include <QPushButton>
#include <QTreeWidget>

#include "core/textchars.h"
#include "model/modglobals.h"
#include "model/skills.h"
#include "support/testmain.h"
#include "ui/dialogs/windowselectskill.h"

namespace {

// One "@SKILLS" message from "ID:parent ID:name" items.
void setSkills(const QStringList &skills)
{
    QStringList records;
    // The last section takes everything after the second colon, so a name may itself contain
    // colons. "6:5:Quotes" becomes 6, 5 and Quotes parted by tabs, followed by four tabs.
    for (const QString &s : skills)
        records << s.section(':', 0, 0) + '\t' + s.section(':', 1, 1) + '\t' + s.section(':', 2) + "\t\t\t\t";
    modGlobals::SkillGroups->Update(records.join(modGlobals::vbEscape));
}

} // namespace

class TestWindowSelectSkill : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> parent;

    // "name" for a plain row, "name/" for a folder, with the ID after "#".
    static QStringList Rows(const QTreeWidget *list)
    {
        QStringList rows;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            const QTreeWidgetItem *item = list->topLevelItem(r);
            QString row = item->text(0);
            if (item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)
                row += '/';
            // The "Skills" row at the top carries no ID, so it shows up without a "#" part.
            if (item->data(0, WindowSelectSkill::IdRole).isValid())
                row += '#' + item->data(0, WindowSelectSkill::IdRole).toString();
            rows << row;
            // The list is meant to be flat. A nested item adds this marker and so breaks the
            // comparison.
            if (item->childCount() != 0)
                rows << "children!";
        }
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        parent = std::make_unique<QWidget>();
        parent->show();
    }
    void cleanup()
    {
        delete WindowSelectSkill::Existing();
        parent.reset();
    }

    // A skill is a folder when some skill names it as parent: 6 and 7 point at 5, so Sales is one,
    // while Billing is a plain row.
    void rows_data()
    {
        QTest::addColumn<QStringList>("skills");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("groups as folders, all at the top")
            << QStringList{"5:0:Sales", "6:5:Quotes", "7:5:Orders", "9:0:Billing"}
            << QStringList{"Skills/", "Sales/#5", "Quotes#6", "Orders#7", "Billing#9"};
        QTest::newRow("a self-parent is a folder")
            << QStringList{"4:4:Self"} << QStringList{"Skills/", "Self/#4"};
        QTest::newRow("none") << QStringList{} << QStringList{"Skills/"};
    }
    void rows()
    {
        QFETCH(QStringList, skills);
        setSkills(skills);
        WindowSelectSkill *w = WindowSelectSkill::ShowWithin(parent.get());
        QTEST(Rows(w->ListSkills()), "rows");
        QCOMPARE(w->windowTitle(), QString("Select Skill"));
        QCOMPARE(w->windowModality(), Qt::WindowModal);
    }

    // The result is a row index, with the "Skills" row at 0: Sales is row 1 and Billing row 4. An
    // unknown ID and 0 both fall back to that top row.
    void findParentRow()
    {
        setSkills({"5:0:Sales", "6:5:Quotes", "7:5:Orders", "9:0:Billing"});
        WindowSelectSkill *w = WindowSelectSkill::ShowWithin(parent.get());
        QCOMPARE(w->FindParentRow(5), 1);
        QCOMPARE(w->FindParentRow(9), 4);
        QCOMPARE(w->FindParentRow(77), 0);
        QCOMPARE(w->FindParentRow(0), 0);
    }

    void transferAndReturnLeaveItOpen()
    {
        setSkills({"5:0:Sales"});
        QPointer<WindowSelectSkill> w = WindowSelectSkill::ShowWithin(parent.get());
        QVERIFY(w->btnTransfer()->isDefault());
        w->ListSkills()->setCurrentItem(w->ListSkills()->topLevelItem(1));
        QTest::mouseClick(w->btnTransfer(), Qt::LeftButton);
        QTest::keyClick(w, Qt::Key_Return);
        // Gives a delayed close the chance to happen, so that the check after it means something.
        QTest::qWait(20);
        QVERIFY(w && w->isVisible());
        // A skills message while it is up changes nothing.
        setSkills({});
        QCOMPARE(w->ListSkills()->topLevelItemCount(), 2);
        QTest::mouseClick(w->btnCancel(), Qt::LeftButton);
        QTRY_VERIFY(!w);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowSelectSkill)
#include "test_windowselectskill.moc"
