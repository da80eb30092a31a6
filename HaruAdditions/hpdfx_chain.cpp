// Relief chains: linking fonts, walking the chain position by position and
// getting deferred chain fonts the first time they draw.
#include "hpdfx_internal.h"

#include <set>

namespace hpdfx {
namespace {

// An index at or past the end gives the empty link, which is how walks along a chain stop.
ChainLink entryLink(DeferredChain* chain, size_t index)
{
    if (!chain || index >= chain->entries.size())
        return ChainLink();
    return ChainLink{nullptr, chain, index};
}

// Null for a deferred entry whose definition is not loaded yet.
HPDF_FontDef linkDef(const ChainLink& link)
{
    return link.font ? fontAttr(link.font)->fontdef : link.chain->entries[link.index].def;
}

// An entry may have no font to ask yet, but linkFont will make it with the chain's encoder, so
// that encoder is the answer.
HPDF_Encoder linkEncoder(const ChainLink& link)
{
    return link.font ? fontAttr(link.font)->encoder : link.chain->encoder;
}

bool linkVertical(const ChainLink& link)
{
    if (link.font)
        return isVertical(link.font);
    HPDF_Encoder encoder = link.chain->encoder;
    // The type is tested first because attr is read as a CMap encoder's, which holds only for
    // double-byte encoders.
    return encoder->type == HPDF_ENCODER_TYPE_DOUBLE_BYTE
           && static_cast<HPDF_CMapEncoderAttr>(encoder->attr)->writing_mode == HPDF_WMODE_VERTICAL;
}

// The font the link is or will be: the same definition in the same encoding.
bool linkIsFont(const ChainLink& link, HPDF_Font font)
{
    if (link.font)
        return link.font == font;
    // An entry still pending has no definition and matches nothing here; loadPendingFor compares
    // it with the head's when it loads.
    return linkDef(link) && linkDef(link) == fontAttr(font)->fontdef && linkEncoder(link) == fontAttr(font)->encoder;
}

// Position 0 is the head itself. Past the end the result is the last link with stopAtEnd and the
// empty link without: for a head with two relief fonts, position 5 gives the link at 2 or nothing.
ChainLink linkAt(HPDF_Font head, unsigned position, bool stopAtEnd)
{
    ChainLink link{head};
    for (unsigned i = 0; link && i < position; ++i) {
        ChainLink next = nextLink(link);
        if (!next && stopAtEnd)
            break;
        link = next;
    }
    return link;
}

HPDF_STATUS checkDeferredEntry(HPDF_Font font, HPDF_FontDef def, std::set<HPDF_FontDef>& seen)
{
    if (!def)
        return HPDF_RaiseError(font->error, HPDF_INVALID_FONT_NAME, 0);
    if (def->type == HPDF_FONTDEF_TYPE_TYPE1)
        return HPDF_RaiseError(font->error, HPDF_UNSUPPORTED_FONT_TYPE, 0);
    // The insert both tests and records the definition, so seen must be one set for the whole
    // chain.
    if (def == fontAttr(font)->fontdef || !seen.insert(def).second)
        return HPDF_RaiseError(font->error, HPDFX_RELIEF_LOOP, 0);
    return HPDF_OK;
}

} // namespace

// Inside a deferred chain only the index moves on; the state of the entry's font is not asked. A
// font link follows its own state, where relief goes before a deferred chain, so installing a
// chain must clear relief.
ChainLink nextLink(const ChainLink& link)
{
    if (link.chain)
        return entryLink(link.chain, link.index + 1);
    FontState* state = link.font ? findFontState(link.font) : nullptr;
    if (!state)
        return ChainLink();
    if (state->relief)
        return ChainLink{state->relief};
    return entryLink(state->deferred.get(), state->deferredFrom);
}

HPDF_Font linkFont(const ChainLink& link)
{
    if (!link.chain)
        return link.font;
    DeferredChain::Entry& entry = link.chain->entries[link.index];
    // A failure is remembered too, so a font that cannot be made is asked for only once.
    if (entry.font || entry.failed)
        return entry.font;
    entry.font = HPDFX_GetFont(link.chain->doc, entry.name.c_str(), link.chain->encoder->name);
    entry.failed = entry.font == nullptr;
    // Conversions kept from before this font was made or failed may name other positions and must
    // not be reused.
    conversionsChanged();
    if (entry.font) {
        // Walks that start at this font go on along the chain.
        FontState& state = fontState(entry.font);
        if (!state.hasRelief()) {
            state.deferred = link.chain->shared_from_this();
            // The font of the entry at index 1 goes on at 2, so its walk does not meet itself
            // again.
            state.deferredFrom = link.index + 1;
        }
    }
    return entry.font;
}

bool linkCovers(const ChainLink& link, HPDFX_UCS4 cp)
{
    if (!link.chain)
        return fontCovers(link.font, fontState(link.font), cp);
    DeferredChain::Entry& entry = link.chain->entries[link.index];
    // A pending entry that its source rules out stays pending, so a later character can still load
    // it.
    if (entry.pending && !loadPendingFor(*link.chain, entry, cp))
        return false;
    return !entry.failed && defCovers(entry.def, link.chain->encoder, entry.coverage, cp);
}

HPDF_Font fontAtPosition(HPDF_Font head, unsigned position)
{
    ChainLink link = linkAt(head, position, false);
    return link ? linkFont(link) : nullptr;
}

bool chainHasVertical(HPDF_Font head)
{
    for (ChainLink link{head}; link; link = nextLink(link))
        if (linkVertical(link))
            return true;
    return false;
}

// Fonts on the library's UTF-8 encoder are written Identity-H: two-byte
// CIDs equal to the code point.
bool isCidText(HPDF_Font head, unsigned position)
{
    // Stopping at the end keeps the link from being empty, which linkEncoder could not take.
    ChainLink link = linkAt(head, position, true);
    HPDF_Encoder encoder = linkEncoder(link);
    // For an entry without a font the answer comes from what the font will be made of: a TrueType
    // definition and a double-byte encoder.
    const bool type0 = link.font ? fontAttr(link.font)->type == HPDF_FONT_TYPE0_TT
                                 : linkDef(link) && linkDef(link)->type == HPDF_FONTDEF_TYPE_TRUETYPE
                                       && encoder->type == HPDF_ENCODER_TYPE_DOUBLE_BYTE;
    return type0 && encoder->encode_text_fn != nullptr;
}

// Checks and prepares a chain but leaves the font's relief as it is; installChain puts the chain
// in place once its entries are complete, so a failed call keeps the old relief.
HPDF_STATUS startChain(HPDF_Doc pdf, HPDF_Font font, bool argumentsGiven, std::shared_ptr<DeferredChain>& chain)
{
    if (!HPDF_Font_Validate(font))
        return HPDF_INVALID_FONT;
    conversionsChanged();
    if (!HPDF_HasDoc(pdf) || !argumentsGiven)
        return HPDF_RaiseError(font->error, HPDF_INVALID_PARAMETER, 0);
    if (fontAttr(font)->type == HPDF_FONT_TYPE1)
        return HPDF_RaiseError(font->error, HPDF_UNSUPPORTED_FONT_TYPE, 0);
    chain = std::make_shared<DeferredChain>();
    chain->doc = pdf;
    chain->encoder = fontAttr(font)->encoder;
    chain->headDef = fontAttr(font)->fontdef;
    return HPDF_OK;
}

void installChain(HPDF_Font font, const std::shared_ptr<DeferredChain>& chain)
{
    FontState& state = fontState(font);
    // nextLink would follow a relief left here and not reach the chain.
    state.relief = nullptr;
    state.deferred = chain->entries.empty() ? nullptr : chain;
    state.deferredFrom = 0;
}

} // namespace hpdfx

using namespace hpdfx;

extern "C" {

HPDF_STATUS HPDFX_Font_SetReliefFont(HPDF_Font font, HPDF_Font relief)
{
    if (!HPDF_Font_Validate(font))
        return HPDF_INVALID_FONT;
    conversionsChanged();
    if (!relief) {
        FontState& state = fontState(font);
        state.relief = nullptr;
        state.deferred.reset();
        return HPDF_OK;
    }
    if (!HPDF_Font_Validate(relief))
        return HPDF_INVALID_FONT;
    if (fontAttr(font)->type == HPDF_FONT_TYPE1 || fontAttr(relief)->type == HPDF_FONT_TYPE1)
        return HPDF_RaiseError(font->error, HPDF_UNSUPPORTED_FONT_TYPE, 0);
    HPDF_Encoder fe = fontAttr(font)->encoder;
    HPDF_Encoder re = fontAttr(relief)->encoder;
    // Different encoders pass only when both have the same charEncOf value and that value is not
    // 0.
    if (fe != re && (charEncOf(re) == 0 || charEncOf(re) != charEncOf(fe)))
        return HPDF_RaiseError(font->error, HPDFX_RELIEF_ENCODING_MISMATCH, 0);
    // Walks such as chainHasVertical have no limit of their own, so a ring must be refused here,
    // before the state changes.
    for (ChainLink link{relief}; link; link = nextLink(link))
        if (linkIsFont(link, font))
            return HPDF_RaiseError(font->error, HPDFX_RELIEF_LOOP, 0);
    FontState& state = fontState(font);
    state.relief = relief;
    state.deferred.reset();
    return HPDF_OK;
}

HPDF_STATUS HPDFX_Font_SetReliefFontDefs(HPDF_Doc pdf, HPDF_Font font, const char* const* names,
                                         HPDF_UINT count)
{
    std::shared_ptr<DeferredChain> chain;
    HPDF_STATUS ret = startChain(pdf, font, count == 0 || names, chain);
    if (ret != HPDF_OK)
        return ret;
    std::set<HPDF_FontDef> seen;
    for (HPDF_UINT i = 0; i < count; ++i) {
        HPDF_FontDef def = names[i] ? HPDF_GetFontDef(pdf, names[i]) : nullptr;
        ret = checkDeferredEntry(font, def, seen);
        if (ret != HPDF_OK)
            return ret;
        DeferredChain::Entry entry;
        entry.name = names[i];
        entry.def = def;
        chain->entries.push_back(std::move(entry));
    }
    installChain(font, chain);
    return HPDF_OK;
}

HPDF_Font HPDFX_Font_GetReliefFont(HPDF_Font font, HPDFX_UCS4 cp, HPDF_BYTE* position)
{
    if (position)
        *position = 0;
    if (!HPDF_Font_Validate(font))
        return nullptr;
    // The font is returned without asking whether it covers cp, since startChain and
    // HPDFX_Font_SetReliefFont give Type 1 fonts no relief.
    if (fontAttr(font)->fontdef->type == HPDF_FONTDEF_TYPE_TYPE1)
        return font;
    ChainLink link{font};
    for (unsigned pos = 0; link && pos < HPDFX_MAX_CHAIN; ++pos, link = nextLink(link)) {
        // linkCovers goes first because it loads a pending entry and with it the name linkFont
        // needs. An entry whose font cannot be made is passed over but still counted: if entry 0
        // fails and entry 1 draws, the position is 2.
        HPDF_Font drawing = linkCovers(link, cp) ? linkFont(link) : nullptr;
        if (drawing) {
            if (position)
                *position = HPDF_BYTE(pos);
            return drawing;
        }
    }
    return nullptr;
}

} // extern "C"
