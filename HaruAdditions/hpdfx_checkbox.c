/*
 * Check-box widget annotations. libharu 2.3 has no widget annotation type,
 * so the box starts as a link annotation whose subtype becomes /Widget.
 */
#include "hpdfx_graphics.h"

#include <hpdf_annotation.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>

#include <math.h>
#include <stdio.h>

/* A frame, and for the on state a tick, drawn in a w x h box. */
static HPDF_STATUS WriteBoxAppearance(HPDF_Stream stream, HPDF_BOOL on, HPDF_REAL w, HPDF_REAL h)
{
    char buf[256];

    snprintf(buf, sizeof buf, "q 1 g 0 G 0.75 w 0.375 0.375 %.3f %.3f re B\n", w - 0.75, h - 0.75);
    if (HPDF_Stream_WriteStr(stream, buf) != HPDF_OK)
        return HPDF_Error_GetCode(stream->error);
    if (on) {
        snprintf(buf, sizeof buf, "%.3f w 1 J 1 j %.3f %.3f m %.3f %.3f l %.3f %.3f l S\n", w / 8, w * 0.22,
                 h * 0.52, w * 0.42, h * 0.25, w * 0.8, h * 0.78);
        if (HPDF_Stream_WriteStr(stream, buf) != HPDF_OK)
            return HPDF_Error_GetCode(stream->error);
    }
    return HPDF_Stream_WriteStr(stream, "Q\n");
}

/* One state's appearance: a form XObject of the box's size. */
static HPDF_Dict BoxAppearance(HPDF_MMgr mmgr, HPDF_Xref xref, HPDF_BOOL on, HPDF_REAL w, HPDF_REAL h)
{
    HPDF_Dict form = HPDF_DictStream_New(mmgr, xref);
    HPDF_Array bbox;

    if (!form)
        return NULL;
    bbox = HPDF_Array_New(mmgr);
    if (!bbox || HPDF_Dict_Add(form, "BBox", bbox) != HPDF_OK)
        return NULL;
    if (HPDF_Array_AddReal(bbox, 0) != HPDF_OK || HPDF_Array_AddReal(bbox, 0) != HPDF_OK ||
        HPDF_Array_AddReal(bbox, w) != HPDF_OK || HPDF_Array_AddReal(bbox, h) != HPDF_OK)
        return NULL;
    if (HPDF_Dict_AddName(form, "Type", "XObject") != HPDF_OK ||
        HPDF_Dict_AddName(form, "Subtype", "Form") != HPDF_OK ||
        WriteBoxAppearance(form->stream, on, w, h) != HPDF_OK)
        return NULL;
    return form;
}

/* Normal appearances for the on state (Yes) and the off state (Off), so
 * that viewers show the box and can toggle it. */
static HPDF_STATUS AddBoxAppearances(HPDF_MMgr mmgr, HPDF_Xref xref, HPDF_Annotation annot, HPDF_BOOL checked,
                                     HPDF_Rect rect)
{
    const HPDF_REAL w = (HPDF_REAL)fabs(rect.right - rect.left), h = (HPDF_REAL)fabs(rect.top - rect.bottom);
    HPDF_Dict ap = HPDF_Dict_New(mmgr), normal = HPDF_Dict_New(mmgr);
    HPDF_Dict on = BoxAppearance(mmgr, xref, HPDF_TRUE, w, h), off = BoxAppearance(mmgr, xref, HPDF_FALSE, w, h);

    if (!ap || !normal || !on || !off)
        return HPDF_FAILD_TO_ALLOC_MEM;
    if (HPDF_Dict_Add(annot, "AP", ap) != HPDF_OK || HPDF_Dict_Add(ap, "N", normal) != HPDF_OK ||
        HPDF_Dict_Add(normal, "Yes", on) != HPDF_OK || HPDF_Dict_Add(normal, "Off", off) != HPDF_OK)
        return HPDF_Error_GetCode(annot->error);
    if (HPDF_Dict_AddName(annot, "AS", checked ? "Yes" : "Off") != HPDF_OK ||
        HPDF_Dict_AddNumber(annot, "F", 4) != HPDF_OK)
        return HPDF_Error_GetCode(annot->error);
    return HPDF_OK;
}

HPDF_Annotation HPDFX_CheckBoxAnnot_New(HPDF_MMgr mmgr, HPDF_Xref xref, HPDF_BOOL checked, HPDF_Rect rect)
{
    HPDF_Annotation annot;

    /* The corners go into /Rect and the size into the appearances' /BBox;
     * the range also keeps NaNs and infinities out of their "%.3f". */
    if (!HPDFX_RealInRange(rect.left) || !HPDFX_RealInRange(rect.bottom) || !HPDFX_RealInRange(rect.right) ||
        !HPDFX_RealInRange(rect.top) || !HPDFX_RealInRange((HPDF_REAL)fabs(rect.right - rect.left)) ||
        !HPDFX_RealInRange((HPDF_REAL)fabs(rect.top - rect.bottom)))
        return NULL;
    annot = HPDF_Annotation_New(mmgr, xref, HPDF_ANNOT_LINK, rect);
    if (!annot)
        return NULL;
    if (HPDF_Dict_AddName(annot, "Subtype", "Widget") != HPDF_OK)
        return NULL;
    HPDF_Dict_AddName(annot, "FT", "Btn");
    HPDF_Dict_AddName(annot, "T", "Urgent");
    HPDF_Dict_AddName(annot, "V", checked ? "Yes" : "No");
    if (AddBoxAppearances(mmgr, xref, annot, checked, rect) != HPDF_OK)
        return NULL;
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

/* Enters a check box into the document's form, so that viewers let the
 * reader toggle it. Each box is a field of its own: boxes of one name would
 * toggle together. */
HPDF_STATUS HPDFX_Doc_AddCheckBoxField(HPDF_Doc pdf, HPDF_Annotation annot)
{
    HPDF_Dict form;
    HPDF_Array fields;
    char name[32];

    if (!HPDF_HasDoc(pdf) || !annot)
        return HPDF_INVALID_DOCUMENT;
    form = (HPDF_Dict)HPDF_Dict_GetItem(pdf->catalog, "AcroForm", HPDF_OCLASS_DICT);
    if (!form) {
        form = HPDF_Dict_New(pdf->mmgr);
        if (!form || HPDF_Dict_Add(pdf->catalog, "AcroForm", form) != HPDF_OK)
            return HPDF_CheckError(&pdf->error);
    }
    fields = (HPDF_Array)HPDF_Dict_GetItem(form, "Fields", HPDF_OCLASS_ARRAY);
    if (!fields) {
        fields = HPDF_Array_New(pdf->mmgr);
        if (!fields || HPDF_Dict_Add(form, "Fields", fields) != HPDF_OK)
            return HPDF_CheckError(&pdf->error);
    }
    if (HPDF_Array_Items(fields) > 0) {
        snprintf(name, sizeof name, "Urgent%u", (unsigned)HPDF_Array_Items(fields) + 1);
        if (HPDF_Dict_AddName(annot, "T", name) != HPDF_OK)
            return HPDF_CheckError(&pdf->error);
    }
    if (HPDF_Array_Add(fields, annot) != HPDF_OK)
        return HPDF_CheckError(&pdf->error);
    return HPDF_OK;
}
