/*
 * Check-box widget annotations. libharu 2.3 has no widget annotation type,
 * so the box starts as a link annotation whose subtype becomes /Widget.
 */
#include "hpdfx_graphics.h"

#include <hpdf_annotation.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>

HPDF_Annotation HPDFX_CheckBoxAnnot_New(HPDF_MMgr mmgr, HPDF_Xref xref, HPDF_BOOL checked, HPDF_Rect rect)
{
    HPDF_Annotation annot = HPDF_Annotation_New(mmgr, xref, HPDF_ANNOT_LINK, rect);

    if (!annot)
        return NULL;
    if (HPDF_Dict_AddName(annot, "Subtype", "Widget") != HPDF_OK)
        return NULL;
    HPDF_Dict_AddName(annot, "FT", "Btn");
    HPDF_Dict_AddName(annot, "T", "Urgent");
    HPDF_Dict_AddName(annot, "V", checked ? "Yes" : "No");
    return annot;
}

/* The page's /Annots array, entered in the page dictionary when new. */
static HPDF_Array PageAnnotations(HPDF_Page page)
{
    HPDF_Array annots = (HPDF_Array)HPDF_Dict_GetItem(page, "Annots", HPDF_OCLASS_ARRAY);

    if (annots)
        return annots;
    annots = HPDF_Array_New(page->mmgr);
    if (!annots)
        return NULL;
    if (HPDF_Dict_Add(page, "Annots", annots) != HPDF_OK)
        return NULL;
    return annots;
}

HPDF_Annotation HPDFX_Page_CreateCheckBoxAnnot(HPDF_Page page, HPDF_BOOL checked, HPDF_Rect rect)
{
    HPDF_PageAttr attr;
    HPDF_Annotation annot;
    HPDF_Array annots;

    if (!HPDF_Page_Validate(page))
        return NULL;
    attr = (HPDF_PageAttr)page->attr;
    annot = HPDFX_CheckBoxAnnot_New(page->mmgr, attr->xref, checked, rect);
    if (!annot) {
        HPDF_CheckError(page->error);
        return NULL;
    }
    annots = PageAnnotations(page);
    if (!annots || HPDF_Array_Add(annots, annot) != HPDF_OK || HPDF_Dict_Add(annot, "P", page) != HPDF_OK) {
        HPDF_CheckError(page->error);
        return NULL;
    }
    return annot;
}
