/*
 * Turns an AppKit key event, read through Objective-C messages, into the library's key code. The
 * result is a named virtual key when the single character or the keypad key code has one, and
 * otherwise the lowercased character, plus the modifier bits. Lowercasing uses one fixed locale,
 * made on first use and kept until unload, so the host's current locale does not affect it. An
 * event with more or fewer than one character yields only modifiers.
 */
#include "lattice/platform/mac/NSViewFrame.h"

#include <cstdint>
#include <locale.h>
#include <wctype.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

namespace Lattice {

using axo::objc::send;

namespace {

// A fixed locale, made once, so the host's current locale never changes
// what a key reads as; none when the system has neither name. Freed when the
// bundle is unloaded: a host that loads it again and again must not lose one
// each time.
class LowerCaseLocale
{
public:
    LowerCaseLocale()
    {
        locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!locale)
            locale = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
    }
    ~LowerCaseLocale()
    {
        if (locale)
            freelocale(locale);
    }
    LowerCaseLocale(const LowerCaseLocale&) = delete;
    LowerCaseLocale& operator=(const LowerCaseLocale&) = delete;

    locale_t locale = static_cast<locale_t>(0);
};

locale_t lowerCaseLocale()
{
    // The function-local static is built on the first call and destroyed with the other statics,
    // and its destructor frees the locale.
    static const LowerCaseLocale made;
    return made.locale;
}

// ASCII capitals take a fast path that needs no locale: 'A' (65) becomes 97. Other characters go
// through towlower_l in the fixed locale, and come back unchanged when no locale could be made.
int32_t lowerCase(uint16_t ch)
{
    if (ch >= 'A' && ch <= 'Z')
        return ch + 32;
    if (const locale_t locale = lowerCaseLocale())
        return static_cast<int32_t>(towlower_l(static_cast<wint_t>(ch), locale));
    return ch;
}

uint8_t virtualKeyOfCharacter(uint16_t ch)
{
    switch (ch)
    {
        case 8:
        case 127: return kAxoKeyBackspace;
        case 9:
        case 25: return kAxoKeyTab;
        case 13: return kAxoKeyReturn;
        case 27: return kAxoKeyEscape;
        case 32: return kAxoKeySpace;
        case 0xF700: return kAxoKeyUp;
        case 0xF701: return kAxoKeyDown;
        case 0xF702: return kAxoKeyLeft;
        case 0xF703: return kAxoKeyRight;
        case 0xF727: return kAxoKeyInsert;
        case 0xF728: return kAxoKeyDelete;
        case 0xF729: return kAxoKeyHome;
        case 0xF72B: return kAxoKeyEnd;
        case 0xF72C: return kAxoKeyPageUp;
        case 0xF72D: return kAxoKeyPageDown;
        case 0xF730: return kAxoKeyPause;
        case 0xF738: return kAxoKeyPrint;
        case 0xF739: return kAxoKeyClear;
        case 0xF740: return kAxoKeyNext;
        case 0xF741: return kAxoKeySelect;
        case 0xF746: return kAxoKeyHelp;
        default: break;
    }
    // Twelve codes map in order onto F1 and the eleven keys after it: 0xF706 gives kAxoKeyF1 + 2.
    if (ch >= 0xF704 && ch <= 0xF70F)
        return static_cast<uint8_t>(kAxoKeyF1 + (ch - 0xF704));
    return kAxoKeyNone;
}

// Consulted only when the character names no key, so it reads the hardware key code instead.
uint8_t virtualKeyOfKeypad(unsigned short keyCode)
{
    switch (keyCode)
    {
        case 65: return kAxoKeyDecimal;
        case 67: return kAxoKeyMultiply;
        case 69: return kAxoKeyAdd;
        case 75: return kAxoKeyDivide;
        case 76: return kAxoKeyEnter;
        case 78: return kAxoKeySubtract;
        case 91: return kAxoKeyNumpad0 + 8;
        case 92: return kAxoKeyNumpad9;
        default: break;
    }
    // Codes 82 to 89 map onto Numpad0 onward: 84 gives kAxoKeyNumpad0 + 2.
    if (keyCode >= 82 && keyCode <= 89)
        return static_cast<uint8_t>(kAxoKeyNumpad0 + (keyCode - 82));
    return kAxoKeyNone;
}

} // namespace

AxoKeyCode keyCodeFromEvent(id event)
{
    // Each selector is looked up once and kept in a static for every later event.
    static const SEL charactersSel = axo::objc::sel("charactersIgnoringModifiers");
    static const SEL lengthSel = axo::objc::sel("length");
    static const SEL characterAtIndexSel = axo::objc::sel("characterAtIndex:");
    static const SEL keyCodeSel = axo::objc::sel("keyCode");
    static const SEL modifierFlagsSel = axo::objc::sel("modifierFlags");

    AxoKeyCode key{};
    const id characters = send<id>(event, charactersSel);
    // Only a single-character event is classified; for any other length, virtualKey and character
    // stay zero.
    if (send<NSUInteger>(characters, lengthSel) == 1)
    {
        const uint16_t ch = send<uint16_t>(characters, characterAtIndexSel, NSUInteger(0));
        key.virtualKey = virtualKeyOfCharacter(ch);
        if (!key.virtualKey)
            key.virtualKey = virtualKeyOfKeypad(send<unsigned short>(event, keyCodeSel));
        // The character is stored only when neither table named a key, so named keys and keypad
        // keys carry no character.
        if (!key.virtualKey)
            key.character = lowerCase(ch);
    }
    // Modifier flags are read for every event, whatever its character count; Control sets
    // kAxoModifier4 and Command sets kAxoModifier8.
    const NSUInteger flags = send<NSUInteger>(event, modifierFlagsSel);
    if (flags & NSShiftKeyMask)
        key.modifiers |= kAxoModifierShift;
    if (flags & NSAlternateKeyMask)
        key.modifiers |= kAxoModifierOption;
    if (flags & NSControlKeyMask)
        key.modifiers |= kAxoModifier4;
    if (flags & NSCommandKeyMask)
        key.modifiers |= kAxoModifier8;
    return key;
}

} // namespace Lattice
