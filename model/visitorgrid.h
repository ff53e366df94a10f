#pragma once
// The rows of the visitor grid, without widgets: group rows, each followed directly by its members
// in the order they joined it, and departing rows that wait for the next sweep. The server pushes
// one visitor at a time, and each push updates, moves or adds exactly one row; nothing is sorted.
//
// Rows are found through hashes (visitor key to row, group header to group row) instead of scans,
// a refill is one pass over the visitor list, and the rows are kept in blocks of a few dozen, so
// that a visitor moving to another group (one row out, one row in) costs the same in a grid of
// tens of thousands as in a small one. A view follows the rows through the Listener.
#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/standardmaps.h"
#include "model/foldedkeyindex.h"
#include "model/releaseinslices.h"
#include "model/visitorarena.h"
#include "model/visitortext.h"

class clsSite;
class clsVisitor;

class VisitorGrid
{
    struct Block;

public:
    static constexpr int ColumnCount = 9;

    enum class RowKind { Group, Visitor, Departing };

    // The texts of a row's cells, made when asked for from the visitor the row shows, which the
    // row holds (a departing row keeps its visitor until the sweep): a row of a grid of tens of
    // thousands keeps no texts of its own, and only the rows a view shows ever have theirs made.
    // The list changes a visitor only while applying its record, after which the grid updates the
    // row, so the cells are the visitor's as at the row's last update.
    class CellTexts
    {
    public:
        QString operator[](size_t column) const;
        std::array<QString, ColumnCount> All() const;
        friend bool operator==(const CellTexts &a, const CellTexts &b) { return a.All() == b.All(); }
        friend bool operator!=(const CellTexts &a, const CellTexts &b) { return !(a == b); }

    private:
        friend class VisitorGrid;
        std::shared_ptr<const clsVisitor> visitor;
        // A group row's header.
        VisitorText header;
    };

    struct Row
    {
        // Rows live beside the visitors they show: a refill makes tens of thousands at once.
        static void *operator new(std::size_t bytes) { return VisitorArena::Allocate(bytes, alignof(Row)); }
        static void operator delete(void *row) noexcept { VisitorArena::Release(row); }

        RowKind Kind = RowKind::Visitor;
        bool Bold = false;
        // The visitor's GridKey (visitor and departing rows), shared with the visitor.
        VisitorText Key;
        // A group row's text; a member's column-0 cell tag: its group header as at its last update.
        QString Header;
        CellTexts Cells;

        // "F" for a group row, "R" for a departing row, else the visitor's key.
        QString Tag() const;
        // The state picture's file name; empty for group rows.
        QString Picture() const;

    private:
        friend class VisitorGrid;
        // StatePicture's answer as its place in the list of pictures; a row of a grid of tens of
        // thousands keeps one byte, not a text.
        quint8 picture = 0;
        int members = 0;        // a group row's members, departing rows included
        Row *group = nullptr;   // a member's group row
        Block *block = nullptr; // the block that holds the row
    };

    // Told of every change, before and after, with the indexes as they are at that moment.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void RowsAboutToBeInserted(int first, int last) = 0;
        virtual void RowsInserted() = 0;
        virtual void RowsAboutToBeRemoved(int first, int last) = 0;
        virtual void RowsRemoved() = 0;
        virtual void RowChanged(int row) = 0;
        // One row moves from one index to another (to: its index after the move). A listener that
        // does not follow moves hears a removal and then an insertion.
        virtual void RowAboutToBeMoved(int from, int to)
        {
            Q_UNUSED(to);
            RowsAboutToBeRemoved(from, from);
            RowsRemoved();
        }
        virtual void RowMoved(int from, int to)
        {
            Q_UNUSED(from);
            RowsAboutToBeInserted(to, to);
            RowsInserted();
        }
        virtual void AboutToReset() = 0;
        virtual void Reset() = 0;
    };

    VisitorGrid();
    ~VisitorGrid();
    VisitorGrid(const VisitorGrid &) = delete;
    VisitorGrid &operator=(const VisitorGrid &) = delete;

    void SetListener(Listener *listener) { m_listener = listener; }

    int RowCount() const { return m_count; }
    const Row &At(int row) const { return *rowAt(row); }
    // The live row of the visitor with that key (letter case ignored), or -1.
    int IndexOfKey(const QString &key) const;
    int DepartingCount() const { return m_departing; }

    // Every row goes; then the visitors of the site, in list order, as if each arrived in turn.
    // A null site leaves the grid empty. Takes clsVisitors::List().
    void Fill(const std::shared_ptr<clsSite> &site, const std::vector<std::shared_ptr<clsVisitor>> &visitors);
    void Clear();

    // Brings the visitor's row up to date and answers its index; the row holds the visitor. The
    // overload for a visitor not held by a shared_ptr keeps a copy of it. A visitor without a row gets one
    // at the end of its group; a new group goes to the bottom of the grid. A visitor whose group
    // changed leaves the old group (whose row stays, even when empty) for the end of the new one:
    // the row moves, with one notice.
    int Update(const std::shared_ptr<const clsVisitor> &visitor);
    int Update(const clsVisitor &visitor);
    // Marks the live row of the visitor with that key as departing; false when it has none.
    bool Remove(const QString &key);
    // Deletes every departing row, and the group row of each group that has no member left.
    void Sweep();

    // The texts of a visitor's row.
    static std::array<QString, ColumnCount> Cells(const clsVisitor &visitor);
    static QString StatePicture(const clsVisitor &visitor);

private:
    // A run of neighbouring rows; start is its first row's index, valid below m_startsValid.
    struct Block
    {
        std::vector<std::unique_ptr<Row>> rows;
        int index = 0; // its place in m_blocks
        int start = 0;
    };

    static QString fold(const QString &text) { return text.toCaseFolded(); }
    int indexOf(const Row *row) const;
    Row *rowAt(int index) const;
    void refreshStarts() const;
    // The block that holds the row at the index; for the index after the last row, the last block.
    Block &blockAt(int index) const;
    // The rows from first on, count of them, are held by the block.
    static void adopt(Block &block, size_t first, size_t count);
    void renumberBlocks(size_t from);
    void setRows(std::vector<std::unique_ptr<Row>> rows);
    void insertRows(int at, std::vector<std::unique_ptr<Row>> rows);
    void removeRows(int first, int last);
    // The same without notices; takeRows answers the rows it took out.
    void putRows(int at, std::vector<std::unique_ptr<Row>> rows);
    std::vector<std::unique_ptr<Row>> takeRows(int first, int last);
    // One row from one index to another (to: its index after the move).
    void moveRow(int from, int to);
    void splitIfFull(Block &block);
    static void fillRow(Row &row, const std::shared_ptr<const clsVisitor> &visitor, const QString &header);
    static void shareHeader(Row &row);
    std::unique_ptr<Row> newGroupRow(const QString &header);

    std::vector<std::unique_ptr<Block>> m_blocks;
    int m_count = 0;
    struct KeyOfRow
    {
        const VisitorText &operator()(const Row *row) const { return row->Key; }
    };
    // Visitor key (letter case ignored) to its live row.
    FoldedKeyIndex<Row *, KeyOfRow> m_byKey;
    // Case-folded header to its group row: a group row is made only when none has its text. A
    // standard map: a growth that cannot get memory throws, ending the session, not the program.
    std::unordered_map<QString, Row *, TextHash> m_groups;
    int m_departing = 0;
    // Blocks from here on may have a stale start.
    mutable size_t m_startsValid = 0;
    Listener *m_listener = nullptr;
    // The rows a refill replaced, with the visitors only they still held: they go a slice at a
    // time once the refill has been handled.
    ReleaseInSlices<std::unique_ptr<Block>> m_leaving;
};

// For test failure messages.
char *toString(const VisitorGrid::CellTexts &cells);
