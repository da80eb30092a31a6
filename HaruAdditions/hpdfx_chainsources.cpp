// Relief chains of font definitions loaded when a character first needs
// them: a chain of many fonts costs only the files that draw.
#include "hpdfx_internal.h"

namespace hpdfx {

namespace {

// A loaded definition must be a TrueType or CID font of its own: not the
// head's nor one loaded before it in the chain.
bool acceptable(const DeferredChain& chain, const DeferredChain::Entry& entry)
{
    if (!entry.def || entry.def->type == HPDF_FONTDEF_TYPE_TYPE1 || entry.def == chain.headDef)
        return false;
    for (const DeferredChain::Entry& other : chain.entries)
        if (&other != &entry && other.def == entry.def)
            return false;
    return true;
}

} // namespace

bool loadPendingFor(DeferredChain& chain, DeferredChain::Entry& entry, HPDFX_UCS4 cp)
{
    if (entry.source.covers && !entry.source.covers(entry.source.data, cp))
        return false;
    entry.pending = false;
    const char* name = entry.source.load ? entry.source.load(entry.source.data) : nullptr;
    entry.def = name ? HPDF_GetFontDef(chain.doc, name) : nullptr;
    if (!entry.def)
        HPDF_ResetError(chain.doc); // a font that does not load is left out
    entry.failed = !acceptable(chain, entry);
    if (entry.failed)
        entry.def = nullptr;
    else
        entry.name = name;
    conversionsChanged();
    return !entry.failed;
}

} // namespace hpdfx

using namespace hpdfx;

extern "C" {

HPDF_STATUS HPDFX_Font_SetReliefSources(HPDF_Doc pdf, HPDF_Font font, const HPDFX_ReliefSource* sources,
                                        HPDF_UINT count)
{
    std::shared_ptr<DeferredChain> chain;
    HPDF_STATUS ret = startChain(pdf, font, count == 0 || sources, chain);
    if (ret != HPDF_OK)
        return ret;
    chain->entries.resize(count);
    for (HPDF_UINT i = 0; i < count; ++i) {
        chain->entries[i].source = sources[i];
        chain->entries[i].pending = true;
    }
    installChain(font, chain);
    return HPDF_OK;
}

} // extern "C"
