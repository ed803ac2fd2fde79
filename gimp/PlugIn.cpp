// mirel-gimp: GIMP 2.10's Filters > Colors > Colorize from Scribbles. The user paints scribbles on
// a layer of their own above the grey photo; the plug-in colourises the photo layer from them and
// adds the result as a new layer, in one undo step, leaving both layers as they were. A
// selection limits the run to its bounding rectangle.

#include "gimp/LayerColorizer.h"

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

constexpr char kProcedure[] = "plug-in-mirel-colorize";
constexpr char kRole[] = "mirel-colorize";
// Marks the plug-in's result layers, kept in XCF files, so that a later run knows them: they are
// never taken for the photo or the scribbles, and a selection refines the topmost of them.
constexpr char kResultParasite[] = "mirel-result";
constexpr const char* kFormNames[kFormCount] = {"full", "fast", "quality"};

// What the dialog asks for and the next run remembers (gimp_get_data).
struct Choice
{
    gint32 photo = -1;
    gint32 scribbles = -1;
    gint form = static_cast<gint>(ColorizeForm::Full);
};

std::string NameOf(gint32 item)
{
    gchar* name = gimp_item_get_name(item);
    std::string text = name ? name : "";
    g_free(name);
    return "\"" + text + "\"";
}

bool IsResultLayer(gint32 layer)
{
    GimpParasite* parasite = gimp_item_get_parasite(layer, kResultParasite);
    if (!parasite)
        return false;
    gimp_parasite_free(parasite);
    return true;
}

// The layers beside `item` in its layer group (or the image's top level), top to bottom.
std::vector<gint32> LayersBeside(gint32 image, gint32 item)
{
    const gint32 parent = gimp_item_get_parent(item);
    gint count = 0;
    gint* ids =
        parent > 0 ? gimp_item_get_children(parent, &count) : gimp_image_get_layers(image, &count);
    std::vector<gint32> layers(ids, ids + count);
    g_free(ids);
    return layers;
}

// The photo and scribbles around the active layer: the active layer is the scribbles and the
// layer below it the photo, or, when nothing lies below, the active layer is the photo and the
// layer above it the scribbles. Layer groups and result layers count for neither; an active
// result layer stands for the layer below it.
Choice LayersAround(gint32 image, gint32 active)
{
    Choice choice;
    if (active <= 0 || !gimp_item_is_layer(active))
        return choice;
    std::vector<gint32> candidates;
    int activeIndex = -1; // among the candidates: the active layer's or the first below it
    bool passed = false;
    for (gint32 layer : LayersBeside(image, active))
    {
        passed = passed || layer == active;
        if (gimp_item_is_group(layer) || IsResultLayer(layer))
            continue;
        if (passed && activeIndex < 0)
            activeIndex = static_cast<int>(candidates.size());
        candidates.push_back(layer);
    }
    const int count = static_cast<int>(candidates.size());
    if (activeIndex < 0 || activeIndex >= count)
        return choice;
    if (activeIndex + 1 < count)
    {
        choice.scribbles = candidates[activeIndex];
        choice.photo = candidates[activeIndex + 1];
    }
    else if (activeIndex > 0)
    {
        choice.photo = candidates[activeIndex];
        choice.scribbles = candidates[activeIndex - 1];
    }
    return choice;
}

// The topmost result layer beside the photo that covers it exactly: what a selection refines.
gint32 EarlierResultFor(gint32 image, gint32 photo)
{
    gint px = 0, py = 0, x = 0, y = 0;
    gimp_drawable_offsets(photo, &px, &py);
    for (gint32 layer : LayersBeside(image, photo))
    {
        if (!IsResultLayer(layer))
            continue;
        gimp_drawable_offsets(layer, &x, &y);
        if (x == px && y == py && gimp_drawable_width(layer) == gimp_drawable_width(photo) &&
            gimp_drawable_height(layer) == gimp_drawable_height(photo))
            return layer;
    }
    return -1;
}

// The drawable's pixels in a babl format of 8-bit samples (R'G'B' u8, R'G'B'A u8), in the
// image's own colour space, so that no profile conversion changes them.
cv::Mat ReadPixels(gint32 drawable, const char* format, int type)
{
    cv::Mat pixels(gimp_drawable_height(drawable), gimp_drawable_width(drawable), type);
    GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
    const Babl* space = babl_format_get_space(gimp_drawable_get_format(drawable));
    const GeglRectangle whole = {0, 0, pixels.cols, pixels.rows};
    gegl_buffer_get(buffer, &whole, 1.0, babl_format_with_space(format, space), pixels.data,
                    static_cast<gint>(pixels.step), GEGL_ABYSS_NONE);
    g_object_unref(buffer);
    return pixels;
}

void WritePixels(gint32 drawable, const cv::Mat& rgb)
{
    GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
    const Babl* space = babl_format_get_space(gimp_drawable_get_format(drawable));
    const GeglRectangle whole = {0, 0, rgb.cols, rgb.rows};
    gegl_buffer_set(buffer, &whole, 0, babl_format_with_space("R'G'B' u8", space), rgb.data,
                    static_cast<gint>(rgb.step));
    g_object_unref(buffer);
}

// Why the two layers cannot be colourised, or empty.
std::string RefusalFor(gint32 image, const Choice& choice)
{
    if (gimp_image_base_type(image) != GIMP_RGB)
        return "Colorize from Scribbles needs an RGB image, as the scribbles are colours: choose "
               "Image > Mode > RGB, paint the scribbles on a layer of their own above the photo, "
               "then run it again.";
    if (choice.scribbles <= 0 || choice.photo <= 0)
        return "Colorize from Scribbles needs a scribble layer above the photo: add one with "
               "Layer > New Layer (Fill with: Transparency), paint a few colour strokes on it "
               "across each part of the photo, then run it again with the scribble layer "
               "active.";
    for (gint32 layer : {choice.photo, choice.scribbles})
        if (!gimp_item_is_layer(layer) || gimp_item_get_image(layer) != image ||
            gimp_item_is_group(layer))
            return "Colorize from Scribbles works on two layers of this image, not on layer "
                   "groups, channels or masks.";
    if (choice.photo == choice.scribbles)
        return "Colorize from Scribbles needs the photo and the scribbles on two different "
               "layers.";
    gint px = 0, py = 0, sx = 0, sy = 0;
    gimp_drawable_offsets(choice.photo, &px, &py);
    gimp_drawable_offsets(choice.scribbles, &sx, &sy);
    const gint pw = gimp_drawable_width(choice.photo), ph = gimp_drawable_height(choice.photo);
    const gint sw = gimp_drawable_width(choice.scribbles);
    const gint sh = gimp_drawable_height(choice.scribbles);
    if (px != sx || py != sy || pw != sw || ph != sh)
        return "Colorize from Scribbles needs the scribble layer " + NameOf(choice.scribbles) +
               " to cover the photo layer " + NameOf(choice.photo) + " exactly, but it is " +
               std::to_string(sw) + " x " + std::to_string(sh) + " pixels at (" +
               std::to_string(sx) + ", " + std::to_string(sy) + ") and the photo " +
               std::to_string(pw) + " x " + std::to_string(ph) + " pixels at (" +
               std::to_string(px) + ", " + std::to_string(py) +
               "): Layer > Layer to Image Size gives each the image's size.";
    return {};
}

void RememberLayer(GtkWidget* combo, gpointer layer)
{
    gimp_int_combo_box_get_active(GIMP_INT_COMBO_BOX(combo), static_cast<gint*>(layer));
}

gboolean IsLayerOfImage(gint32 image, gint32 item, gpointer data)
{
    return image == GPOINTER_TO_INT(data) && !gimp_item_is_group(item);
}

GtkWidget* LayerComboBox(gint32 image, gint32* layer)
{
    GtkWidget* combo = gimp_layer_combo_box_new(IsLayerOfImage, GINT_TO_POINTER(image));
    gimp_int_combo_box_connect(GIMP_INT_COMBO_BOX(combo), *layer, G_CALLBACK(RememberLayer), layer);
    return combo;
}

// The dialog: the two layers (as found around the active layer) and the form. False when the
// user cancels.
bool AskForChoice(gint32 image, const cv::Rect& selection, Choice* choice)
{
    gimp_ui_init("mirel-gimp", FALSE);
    GtkWidget* dialog = gimp_dialog_new(
        "Colorize from Scribbles", kRole, nullptr, GtkDialogFlags(0), gimp_standard_help_func,
        kProcedure, "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_alternative_button_order(GTK_DIALOG(dialog), GTK_RESPONSE_OK,
                                            GTK_RESPONSE_CANCEL, -1);
    gimp_window_set_transient(GTK_WINDOW(dialog));

    GtkWidget* box = gtk_vbox_new(FALSE, 12);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box, TRUE, TRUE,
                       0);

    GtkWidget* table = gtk_table_new(2, 2, FALSE);
    gtk_table_set_row_spacings(GTK_TABLE(table), 6);
    gtk_table_set_col_spacings(GTK_TABLE(table), 6);
    gtk_box_pack_start(GTK_BOX(box), table, FALSE, FALSE, 0);
    gimp_table_attach_aligned(GTK_TABLE(table), 0, 0, "_Photo:", 0.0, 0.5,
                              LayerComboBox(image, &choice->photo), 1, FALSE);
    gimp_table_attach_aligned(GTK_TABLE(table), 0, 1, "_Scribbles:", 0.0, 0.5,
                              LayerComboBox(image, &choice->scribbles), 1, FALSE);

    GtkWidget* forms = gimp_int_radio_group_new(
        TRUE, "Form", G_CALLBACK(gimp_radio_button_update), &choice->form, choice->form,
        "_Full: every pixel", static_cast<gint>(ColorizeForm::Full), nullptr,
        "F_ast: on the photo reduced 4 times", static_cast<gint>(ColorizeForm::Fast), nullptr,
        "_Quality: every pixel, colours refined along edges and through grain",
        static_cast<gint>(ColorizeForm::Quality), nullptr, nullptr);
    gtk_box_pack_start(GTK_BOX(box), forms, FALSE, FALSE, 0);

    if (!selection.empty())
    {
        const std::string text = "Only the selection's rectangle (" +
                                 std::to_string(selection.width) + " \u00d7 " +
                                 std::to_string(selection.height) +
                                 " pixels) is colourised: within the newest\nearlier result "
                                 "where there is one, else from the scribbles inside it.";
        GtkWidget* note = gtk_label_new(text.c_str());
        gtk_misc_set_alignment(GTK_MISC(note), 0.0, 0.5);
        gtk_box_pack_start(GTK_BOX(box), note, FALSE, FALSE, 0);
    }

    gtk_widget_show_all(dialog);
    const bool ok = gimp_dialog_run(GIMP_DIALOG(dialog)) == GTK_RESPONSE_OK;
    gtk_widget_destroy(dialog);
    return ok;
}

// The selection's bounding rectangle within the photo layer; empty without a selection. False
// when the selection does not reach the photo layer.
bool SelectionRectangle(gint32 image, gint32 photo, cv::Rect* rectangle)
{
    *rectangle = cv::Rect();
    if (gimp_selection_is_empty(image))
        return true;
    gint x = 0, y = 0, width = 0, height = 0;
    if (!gimp_drawable_mask_intersect(photo, &x, &y, &width, &height))
        return false;
    *rectangle = cv::Rect(x, y, width, height);
    return true;
}

gint32 AddResultLayer(gint32 image, const Choice& choice, const LayerResult& result, bool selected)
{
    const std::string formName = kFormNames[choice.form];
    const std::string name = "Colorized (" + formName + (selected ? ", selection)" : ")");
    gint px = 0, py = 0;
    gimp_drawable_offsets(choice.photo, &px, &py);
    // Above the two layers and the earlier results beside them, where it shows.
    const gint32 parent = gimp_item_get_parent(choice.photo);
    gint position = std::min(gimp_image_get_item_position(image, choice.photo),
                             gimp_image_get_item_position(image, choice.scribbles));
    for (gint32 layer : LayersBeside(image, choice.photo))
        if (IsResultLayer(layer))
            position = std::min(position, gimp_image_get_item_position(image, layer));
    // Filled and marked before it joins the image, so that its one undo step is its arrival.
    const gint32 layer = gimp_layer_new(image, name.c_str(), result.pixels.cols, result.pixels.rows,
                                        GIMP_RGB_IMAGE, 100.0, GIMP_LAYER_MODE_NORMAL);
    gimp_layer_set_offsets(layer, px + result.placedAt.x, py + result.placedAt.y);
    WritePixels(layer, result.pixels);
    GimpParasite* parasite =
        gimp_parasite_new(kResultParasite, GIMP_PARASITE_PERSISTENT,
                          static_cast<guint32>(formName.size()), formName.c_str());
    gimp_item_attach_parasite(layer, parasite);
    gimp_parasite_free(parasite);
    gimp_image_undo_group_start(image);
    gimp_image_insert_layer(image, layer, parent > 0 ? parent : 0, position);
    gimp_image_undo_group_end(image);
    return layer;
}

void Query()
{
    static const GimpParamDef params[] = {
        {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"),
         const_cast<gchar*>("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1) }")},
        {GIMP_PDB_IMAGE, const_cast<gchar*>("image"), const_cast<gchar*>("Input image")},
        {GIMP_PDB_DRAWABLE, const_cast<gchar*>("drawable"),
         const_cast<gchar*>("The photo layer (interactively: the active layer, the scribbles "
                            "or the photo below them)")},
        {GIMP_PDB_DRAWABLE, const_cast<gchar*>("scribbles"),
         const_cast<gchar*>("The scribble layer: colour strokes, transparent or black elsewhere, "
                            "covering the photo layer exactly")},
        {GIMP_PDB_INT32, const_cast<gchar*>("form"),
         const_cast<gchar*>("The form { FULL (0), FAST (1), QUALITY (2) }")},
    };
    static const GimpParamDef returns[] = {
        {GIMP_PDB_LAYER, const_cast<gchar*>("result"), const_cast<gchar*>("The new layer")},
    };
    gimp_install_procedure(
        kProcedure, "Colourise a grey photo layer from colour scribbles on a layer above it",
        "Spreads the chrominance of the colour strokes painted on the scribble layer along paths "
        "of small grey-level change of the photo layer, keeping the photo's own luminance, and "
        "adds the result as a new layer above them. Transparent and black pixels of the "
        "scribble layer are no scribbles. With a selection only its bounding rectangle is "
        "colourised: on an earlier result layer of the plug-in (the topmost) it is solved again "
        "seamlessly within that result, otherwise from the scribbles inside it alone.",
        "Mirel maintainers", "Mirel maintainers", "2026", "Colorize from _Scribbles...",
        "RGB*, GRAY*", GIMP_PLUGIN, G_N_ELEMENTS(params), G_N_ELEMENTS(returns), params, returns);
    gimp_plugin_menu_register(kProcedure, "<Image>/Filters/Colors");
}

void Run(const gchar*, gint nparams, const GimpParam* param, gint* nreturn_vals,
         GimpParam** return_vals)
{
    static GimpParam values[2];
    static std::string message;
    *return_vals = values;
    *nreturn_vals = 1;
    values[0].type = GIMP_PDB_STATUS;
    const auto finish = [&](GimpPDBStatusType status, const std::string& error = {})
    {
        values[0].data.d_status = status;
        if (!error.empty())
        {
            message = error;
            *nreturn_vals = 2;
            values[1].type = GIMP_PDB_STRING;
            values[1].data.d_string = const_cast<gchar*>(message.c_str());
        }
    };
    if (nparams < 3)
        return finish(GIMP_PDB_CALLING_ERROR);
    const GimpRunMode mode = static_cast<GimpRunMode>(param[0].data.d_int32);
    const gint32 image = param[1].data.d_image;
    gegl_init(nullptr, nullptr);

    Choice choice;
    if (mode == GIMP_RUN_NONINTERACTIVE)
    {
        if (nparams != 5)
            return finish(GIMP_PDB_CALLING_ERROR);
        choice.photo = param[2].data.d_drawable;
        choice.scribbles = param[3].data.d_drawable;
        choice.form = param[4].data.d_int32;
        if (choice.form < 0 || choice.form >= kFormCount)
            return finish(GIMP_PDB_CALLING_ERROR,
                          "Colorize from Scribbles: the form must be 0 (full), 1 (fast) or 2 "
                          "(quality), not " +
                              std::to_string(choice.form) + ".");
    }
    else
    {
        choice = LayersAround(image, param[2].data.d_drawable);
        gint remembered = choice.form;
        if (gimp_get_data(kProcedure, &remembered) && remembered >= 0 && remembered < kFormCount)
            choice.form = remembered;
    }

    std::string refusal = RefusalFor(image, choice);
    cv::Rect selection;
    if (refusal.empty() && !SelectionRectangle(image, choice.photo, &selection))
        refusal = "Colorize from Scribbles colourises the selection's rectangle, but the "
                  "selection lies outside the photo layer " +
                  NameOf(choice.photo) + ".";
    if (refusal.empty() && mode == GIMP_RUN_INTERACTIVE)
    {
        if (!AskForChoice(image, selection, &choice))
            return finish(GIMP_PDB_CANCEL);
        // The dialog may have changed the layers.
        refusal = RefusalFor(image, choice);
        if (refusal.empty() && !SelectionRectangle(image, choice.photo, &selection))
            refusal = "Colorize from Scribbles colourises the selection's rectangle, but the "
                      "selection lies outside the photo layer " +
                      NameOf(choice.photo) + ".";
    }
    if (!refusal.empty())
        return finish(GIMP_PDB_EXECUTION_ERROR, refusal);
    if (mode != GIMP_RUN_NONINTERACTIVE)
        gimp_set_data(kProcedure, &choice.form, sizeof choice.form);

    LayerRun run;
    run.form = static_cast<ColorizeForm>(choice.form);
    run.rectangle = selection;
    if (!selection.empty())
    {
        const gint32 earlier = EarlierResultFor(image, choice.photo);
        if (earlier > 0)
            run.earlier = ReadPixels(earlier, "R'G'B' u8", CV_8UC3);
    }
    // The cancel button of GIMP's progress ends the plug-in: nothing is changed before the end.
    gimp_progress_init("Colorize from Scribbles");
    // Each report is a round trip to GIMP, which redraws its progress bar: ten a second at most.
    gint64 lastReport = 0;
    run.onProgress = [&lastReport](double fraction)
    {
        const gint64 now = g_get_monotonic_time();
        if (now - lastReport < G_USEC_PER_SEC / 10 && fraction < 1.0)
            return;
        lastReport = now;
        gimp_progress_update(fraction);
    };
    run.onStatus = [](const std::string& status) { gimp_progress_set_text(status.c_str()); };
    const LayerResult result =
        ColorizeLayers(ReadPixels(choice.photo, "R'G'B' u8", CV_8UC3),
                       ReadPixels(choice.scribbles, "R'G'B'A u8", CV_8UC4), run);
    if (!result.solved)
        return finish(GIMP_PDB_EXECUTION_ERROR, result.error);
    // Past here a cancel would leave a layer half written.
    gimp_progress_end();

    const gint32 layer = AddResultLayer(image, choice, result, !selection.empty());
    if (mode != GIMP_RUN_NONINTERACTIVE)
        gimp_displays_flush();
    finish(GIMP_PDB_SUCCESS);
    *nreturn_vals = 2;
    values[1].type = GIMP_PDB_LAYER;
    values[1].data.d_layer = layer;
}

} // namespace

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, Query, Run};

MAIN()
