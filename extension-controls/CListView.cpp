/*
 * Keeps a vector of entries, draws the visible slice of them under a header, and owns a vertical
 * scrollbar that it draws, feeds and listens to. Mouse clicks, keys and wheel turns change the
 * marks and the selected index, then go through notifyListener, which reports the list with its
 * tag swapped for a moment. The scrollbar's reports come back through valueChanged and set the
 * first visible row. The scrollbar is handed the list's parent and frame only when a click goes to
 * it.
 */
#include "extension-controls/CListView.h"

#include "extension-controls/BevelBox.h"
#include "extension-controls/CVerticalScrollbar.h"
#include "extension-controls/TickClock.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"

#include <algorithm>
#include <cstdio>

namespace Lattice {

// The rows start 16 pixels below the top and are 13 high: a 146-high list shows (146 - 16) / 13 =
// 10 rows.
CListView::CListView(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background, int64_t style)
    : CControl(size, listener, tag, background), style(style), rowsVisible((size.height() - 16) / 13),
      rowFont(kNormalFont)
{
    // A 12-wide column inside the right edge, from just under the header to the bottom; the list
    // is its listener.
    bar = new CVerticalScrollbar(CRect(size.right - 13, size.top + 17, size.right - 1, size.bottom - 1), this,
                                 kScrollbarTag, nullptr, CPoint(0, 0));
    bar->setMin(0.0f);
    bar->setMax(1.0f);
    bar->setValue(0.0f);
    bar->setPageSize(rowsVisible);
}

// Clones the scrollbar, so each list owns its own one.
CListView::CListView(const CListView& other)
    : CControl(other), CControlListener(other), style(other.style),
      bar(static_cast<CVerticalScrollbar*>(other.bar->clone())), entries(other.entries),
      firstVisible(other.firstVisible), rowHeight(other.rowHeight), selected(other.selected),
      rowsVisible(other.rowsVisible), lastClick(other.lastClick), scrollbarShown(other.scrollbarShown),
      markedFill(other.markedFill), markedText(other.markedText), outline(other.outline),
      headerText(other.headerText), rowText(other.rowText), spare(other.spare), rowFont(other.rowFont)
{
    // Without this, the clone's scrollbar would keep reporting to the list it was copied from.
    bar->setListener(this);
}

CListView::~CListView()
{
    removeAllEntries();
    // Detaches the scrollbar from the parent and frame that adoptScrollbar may have given it, then
    // drops the list's reference.
    bar->setParentView(nullptr);
    bar->setParentFrame(nullptr);
    bar->release();
}

void CListView::adoptScrollbar()
{
    // The scrollbar sits beside the list in the list's parent, for the
    // pointer conversion and the idle pumps of its loops.
    bar->setParentView(parent);
    bar->setParentFrame(frame);
}

void CListView::addEntry(const char* text, int64_t data)
{
    Entry entry;
    entry.hasText = text != nullptr;
    if (text)
        entry.text = text;
    entry.data = data;
    entries.push_back(std::move(entry));
    // The new entry may push the count past the visible rows, which turns the scrollbar on.
    updateScrollbar();
}

bool CListView::removeEntry(int64_t index)
{
    if (index < 0 || index >= entryCount())
        return false;
    entries.erase(entries.begin() + index);
    updateScrollbar();
    return true;
}

void CListView::removeAllEntries()
{
    entries.clear();
    firstVisible = 0;
    updateScrollbar();
    selected = 0;
}

CListView::Entry* CListView::entryAt(int64_t index)
{
    return index >= 0 && index < entryCount() ? &entries[size_t(index)] : nullptr;
}

int64_t CListView::selectedData() const
{
    return selected >= 0 && selected < entryCount() ? entries[size_t(selected)].data : -1;
}

void CListView::updateScrollbar()
{
    const int64_t count = entryCount();
    // Shown only when the entries outnumber the rows that fit.
    scrollbarShown = count > rowsVisible;
    // The scroll position goes back to the top, and the range becomes the entry count.
    bar->setValue(0.0f);
    bar->setMax(float(count));
    // Keeps the selection on a real entry; with no entries it becomes -1.
    if (selected >= count)
        selected = count - 1;
    setDirty(true);
}

void CListView::notifyListener()
{
    setDirty(true);
    // The listener sees kDoubleClickTag during a double click, then the list's own tag is put
    // back.
    const int64_t ownTag = tag;
    if (doubleClick)
        tag = kDoubleClickTag;
    if (listener)
        listener->valueChanged(this);
    tag = ownTag;
    if (parent)
        parent->setDirty(true);
}

void CListView::valueChanged(CControl* control)
{
    if (control != bar)
        return;
    // The scrollbar's value is a row index; its fraction is dropped.
    firstVisible = truncateToInteger(bar->getValue());
    setDirty(true);
    if (parent)
        parent->setDirty(true);
    if (frame)
        frame->pumpEditorIdle();
}

void CListView::clearMarks()
{
    for (Entry& entry : entries)
        entry.marked = false;
}

void CListView::draw(CDrawContext* context)
{
    if (!context) {
        setDirty(false);
        return;
    }
    if (scrollbarShown)
        bar->draw(context);
    if (style & kOutlineStyle) {
        context->setFrameColor(outline);
        context->drawRect(size, kDrawStroked);
    }
    context->setFont(kNormalFont);
    context->setFontColor(headerText);
    const CRect header(size.left + 1, size.top + 1, size.left + 1 + size.width() - 2, size.top + 1 + 15);
    if (style & kRaisedHeaderStyle)
        drawBevelBox(context, header, false);
    char title[32] = "";
    // The count shows only when there is more than one entry; 32 bytes fit " (", any 64-bit
    // number, ")" and the terminator.
    if (entryCount() > 1)
        std::snprintf(title, sizeof title, " (%lld)", static_cast<long long>(entryCount()));
    context->drawString(title, header, kCenterText, true);

    if (!entries.empty()) {
        // Leaves room for the scrollbar column when it is shown.
        const CCoord rowWidth = scrollbarShown ? size.width() - 16 : size.width() - 4;
        CRect row(size.left + 2, size.top + 16, size.left + 2 + rowWidth, size.top + 16 + rowHeight);
        context->setFillColor(markedFill);
        context->setFrameColor(markedText);
        context->setFont(rowFont);
        // Stops at the list's bottom edge or after the last entry, whichever comes first.
        for (int64_t i = firstVisible; row.bottom < size.bottom; ++i) {
            const Entry* entry = entryAt(i);
            if (!entry)
                break;
            if (entry->marked) {
                context->drawRect(row, kDrawFilled);
                context->setFontColor(markedText);
            } else {
                context->setFontColor(rowText);
            }
            if (i == selected)
                context->drawRect(row, kDrawStroked);
            context->drawString(entry->text.c_str(), row, kLeftText, true);
            row.offset(0, rowHeight);
        }
    }
    setDirty(false);
}

CMouseEventResult CListView::onMouseDown(CPoint&, const CButtonState&) { return 0; }

void CListView::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    // Clicks in the scrollbar column or in the 15-pixel header go to the scrollbar and are
    // reported with kHeaderOrScrollbarClickTag.
    const CCoord edge = scrollbarShown ? size.right - 12 : size.right;
    if (where.x >= edge || where.y - size.top <= 15) {
        adoptScrollbar();
        CPoint point = where;
        bar->trackMouse(context, point, kReadCurrentButtons);
        // The scrollbar lives only as long as the list: the focus is the list's.
        if (frame && frame->focusView() == bar)
            frame->setFocusView(this);
        const int64_t ownTag = tag;
        tag = kHeaderOrScrollbarClickTag;
        if (listener)
            listener->valueChanged(this);
        tag = ownTag;
        return;
    }
    const int64_t count = entryCount();
    // With the list's top at 0, a click at y 42 with firstVisible 3 gives 27 / 13 = 2, plus 3, so
    // row 5, held to the last entry.
    const int64_t row = std::min<int64_t>((where.y - size.top - 15) / rowHeight + firstVisible, count - 1);
    if (!(buttons & kControl))
        clearMarks();
    // Shift marks every row between the selection and the clicked row and leaves the selection
    // where it was; a plain click toggles the clicked row's mark and selects it.
    if (buttons & kShift) {
        for (int64_t i = std::min(selected, row); i <= std::max(selected, row); ++i)
            if (Entry* entry = entryAt(i))
                entry->marked = true;
    } else {
        if (Entry* entry = entryAt(row))
            entry->marked = !entry->marked;
        selected = row;
    }
    const uint32_t now = tickMilliseconds();
    // A second click within 299 ms of the last counts as a double click.
    doubleClick = millisecondsBetween(uint32_t(lastClick), now) <= 299;
    notifyListener();
    // After a double click the stored time is 0, not this click's time.
    lastClick = doubleClick ? 0 : now;
    doubleClick = false;
}

int64_t CListView::onKeyDown(KeyCodeRecord& key)
{
    const int64_t count = entryCount();
    if (key.virtualKey >= 9 && key.virtualKey <= 16) {
        const int64_t old = selected;
        int64_t next = old;
        switch (key.virtualKey) {
        // 9 jumps to the last entry, 10 to the first, 11 and 12 move one row up, 13 and 14 one row
        // down, and 15 and 16 move by one row less than a page.
        case 9: next = count - 1; break;
        case 10: next = 0; break;
        case 11:
        case 12: next = old - 1; break;
        case 13:
        case 14: next = old + 1; break;
        case 15: next = old - (rowsVisible - 1); break;
        case 16: next = old + (rowsVisible - 1); break;
        }
        if (next < 0 && key.virtualKey != 10)
            next = 0;
        if (next >= count)
            next = count - 1;
        // With shift, every row passed on the way to the new selection has its mark flipped;
        // without it, only the new selection is marked.
        if (key.modifiers & kKeyModifierShift) {
            if (next > old) {
                for (int64_t i = old + 1; i <= next; ++i)
                    if (Entry* entry = entryAt(i))
                        entry->marked = !entry->marked;
            } else {
                for (int64_t i = old - 1; i >= next; --i)
                    if (Entry* entry = entryAt(i))
                        entry->marked = !entry->marked;
            }
            selected = next;
        } else {
            clearMarks();
            selected = next;
            if (Entry* entry = entryAt(next))
                entry->marked = true;
        }
        const float top = bar->getValue();
        // Scrolls only when the new selection is out of view: with top 0 and 10 rows, selecting
        // row 10 puts row 10 at the top.
        if (top > float(next) || float(next) >= top + float(rowsVisible))
            bar->setValue(float(next));
        bar->setDirty(true);
        firstVisible = truncateToInteger(bar->getValue());
        notifyListener();
        return 1;
    }
    // With modifiers exactly 8, every entry is marked; with 9, every mark is cleared except the
    // selected entry's.
    if (key.character == 'a' && (key.modifiers == 8 || key.modifiers == 9)) {
        for (Entry& entry : entries)
            entry.marked = key.modifiers == 8;
        if (key.modifiers == 9)
            if (Entry* entry = entryAt(selected))
                entry->marked = true;
        notifyListener();
        return 1;
    }
    return -1;
}

bool CListView::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    KeyCodeRecord key;
    // A positive distance acts as one row up, any other as one row down, so the wheel follows the
    // same path as the keys.
    key.virtualKey = distance > 0 ? 12 : 14;
    key.modifiers = (buttons & kShift) ? kKeyModifierShift : 0;
    key.character = 0;
    onKeyDown(key);
    return true;
}

} // namespace Lattice
