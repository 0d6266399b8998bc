// A parameter display showing a fixed text instead of its value. A text
// wider than the view can be shortened, whole UTF-8 characters at a time,
// with ".." in front (head) or at the end (tail).
#pragma once

#include "lattice/controls/CParamDisplay.h"

#include <string>

namespace Lattice {

class CTextLabel : public CParamDisplay
{
public:
    enum TruncateMode : int32
    {
        kTruncateNone = 0,
        kTruncateHead = 1,
        kTruncateTail = 2,
    };
    // Sent to the dependents whenever the shortened text changes.
    static IdStringPtr const kMsgTruncatedTextChanged;

    CTextLabel(const CRect& size, UTF8StringPtr text = nullptr, CBitmap* background = nullptr, int32 style = 0);
    CTextLabel(const CTextLabel& other);

    LATTICE_CLASS_NAME(CTextLabel, CParamDisplay)
    CBaseObject* clone() const override { return new CTextLabel(*this); }
    // The shortened text when there is one, else the text.
    void draw(CDrawContext* context) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // As wide as the text plus the text inset on both sides.
    bool sizeToFit() override;
    void drawStyleChanged() override;

    // Null stores an empty text; the current text again changes nothing.
    virtual void setText(UTF8StringPtr text);
    // Never null.
    virtual UTF8StringPtr getText() const { return text.c_str(); }
    virtual void setTextTruncateMode(int32 mode);

    int32 getTextTruncateMode() const { return truncateMode; }
    // Empty when the text fits or no truncation applies.
    const std::string& getTruncatedText() const { return truncatedText; }

protected:
    void calculateTruncatedText();

    int32 truncateMode = kTruncateNone;
    std::string text;
    bool hasText = false;
    std::string truncatedText;
};

} // namespace Lattice
