#include "widgets/WidgetTestHelpers.h"

#include "BinaryData.h"
#include "support/DistinctCharacters.h"
#include "support/PngFile.h"
#include "widgets/StyleSheet.h"
#include "widgets/TypefaceFallback.h"

#include <set>

using namespace WidgetTest;

namespace
{
    const juce::Colour white (0xffffffff);

    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    /** Preset names in scripts that the embedded typefaces lack, alone and among Latin. */
    const juce::String japanese = utf8 ("ピアノ 音色");
    const juce::String chinese = utf8 ("钢琴 音色");
    const juce::String korean = utf8 ("피아노 음색");
    const juce::String mixedAndMarked = utf8 ("ピアノ 音色 Piano *");
    const juce::String hebrew = utf8 ("שלום עולם");

    /** Texts that the embedded typefaces draw whole. */
    const juce::String wholeTexts[] = { "Warm Strings Ensemble *", "OSC PITCH", "0123456789 -+.,;:!?()[]/&%",
                                        utf8 ("Ça déjà vu, Ærø, Łódź"), utf8 ("Ελληνικά Ωμέγα"), utf8 ("Кириллица Щука") };

    /** The six embedded typefaces as they are in the resources, without any fallback. */
    juce::Typeface::Ptr bareTypeface (int index)
    {
        const std::pair<const char*, int> fonts[] = {
            { BinaryData::RobotoCondensedRegular_ttf, BinaryData::RobotoCondensedRegular_ttfSize },
            { BinaryData::RobotoCondensedBold_ttf, BinaryData::RobotoCondensedBold_ttfSize },
            { BinaryData::RobotoCondensedItalic_ttf, BinaryData::RobotoCondensedItalic_ttfSize },
            { BinaryData::RobotoCondensedBoldItalic_ttf, BinaryData::RobotoCondensedBoldItalic_ttfSize },
            { BinaryData::RobotoCondensedLight_ttf, BinaryData::RobotoCondensedLight_ttfSize },
            { BinaryData::RobotoCondensedLightItalic_ttf, BinaryData::RobotoCondensedLightItalic_ttfSize },
        };

        const auto& [data, size] = fonts[index];
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    /** The text as its font's own typeface draws it. JUCE keeps the layouts that Graphics::drawText
        makes and the images of glyphs, and tells them apart by the font's name, style and size
        alone: here the tests draw one name in several typefaces, so the text is laid out here and
        the glyph images are made anew.
    */
    juce::Image drawn (const juce::Font& font, const juce::String& text)
    {
        juce::Typeface::clearTypefaceCache();
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 2.0f, 17.0f);

        return paintWith (220, 24, [&] (juce::Graphics& g)
        {
            g.setColour (white);
            glyphs.draw (g);
        });
    }

    juce::String withoutSpacesAndLatin (const juce::String& text)
    {
        juce::String kept;

        for (auto t = text.getCharPointer(); ! t.isEmpty();)
            if (const auto c = t.getAndAdvance(); c > 0x7f)
                kept << juce::String::charToString (c);

        return kept;
    }

    /** Counts what a typeface asks its fallback for. */
    struct CountingFallback final : public TypefaceFallback
    {
        juce::Typeface::Ptr findTypefaceFor (juce::juce_wchar character, const juce::String& family, const juce::String& style) override
        {
            asked.push_back (character);
            return TypefaceFallback::installed()->findTypefaceFor (character, family, style);
        }

        std::vector<juce::juce_wchar> asked;
    };

    /** The typefaces that the platform has in this run, as the test's registration sets them
        (tests/widgets/CMakeLists.txt): the machine's own, none at all, or one CJK typeface alone,
        installed as a collection.
    */
    enum class PlatformFonts { machine, none, collection };

    PlatformFonts platformFonts()
    {
        const auto setting = juce::SystemStats::getEnvironmentVariable ("ZORV_TEST_FONTS", {});
        return setting == "none" ? PlatformFonts::none : setting == "collection" ? PlatformFonts::collection : PlatformFonts::machine;
    }

    /** Distinct code points that no typeface has: unassigned, in plane 14. */
    juce::String charactersNoTypefaceHas (int count, int first = 0)
    {
        return DistinctCharacters::from ((juce::juce_wchar) (0xe0200 + first), count);
    }

    /** Installs the look as the default, as the editor does, while it lives. */
    struct ScopedDefault
    {
        explicit ScopedDefault (CustomLNF* lnf) { CustomLNF::setDefault (lnf); }
        ~ScopedDefault() { CustomLNF::setDefault (nullptr); }
    };
} // namespace

//==============================================================================
TEST (TypefaceFallback, EveryCharacterOfANameInAnotherScriptDrawsWithAGlyphOfItsOwn)
{
    if (platformFonts() == PlatformFonts::none)
        GTEST_SKIP() << "no typeface has them";

    const CustomLNF lnf;
    CustomLNF defaultLook;

    const std::pair<const char*, juce::Font> fonts[] = { { "main", lnf.mainFont },
                                                         { "title (bold)", lnf.titleFont },
                                                         { "list", lnf.listFont },
                                                         { "selected list row (bold)", lnf.listSelectedFont },
                                                         { "tab", lnf.tabFont } };

    for (const auto& name : { japanese, chinese, korean, mixedAndMarked })
    {
        SCOPED_TRACE (name);

        for (const auto& [what, font] : fonts)
        {
            SCOPED_TRACE (what);
            EXPECT_EQ (charactersDrawnAsBoxes (name, [&font = font] (const juce::String& text) { return drawn (font, text); }), "");
        }

        // JUCE's default font, as its dialogs and alert windows use it, while the look is the default.
        // With a collection alone, JUCE's own font list is empty: it draws no Latin at all.
        const ScopedDefault installed (&defaultLook);
        const juce::Font platformFont (15.0f);
        const auto boxes = charactersDrawnAsBoxes (name, [&] (const juce::String& text) { return drawn (platformFont, text); });
        EXPECT_EQ (platformFonts() == PlatformFonts::collection ? withoutSpacesAndLatin (boxes) : boxes, "")
            << "in JUCE's default font";
    }

    TestImages::writePng (drawn (lnf.mainFont, mixedAndMarked), juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                                                   .getChildFile ("snapshots/FallbackMixedName.png"));
}

TEST (TypefaceFallback, WithNoTypefaceThatHasThemCharactersStayTheBoxesTheyWere)
{
    const auto bare = bareTypeface (0);
    const auto font = juce::Font (TypefaceFallback::withFallback (bare, TypefaceFallback::ofFamilies ({}))).withHeight (12.0f);
    const auto bareFont = juce::Font (bare).withHeight (12.0f);

    for (const auto& name : { japanese, chinese, korean, mixedAndMarked })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (sameImage (drawn (font, name), drawn (bareFont, name)));
        EXPECT_EQ (charactersDrawnAsBoxes (name, [&font] (const juce::String& text) { return drawn (font, text); }),
                   withoutSpacesAndLatin (name));
    }
}

TEST (TypefaceFallback, ATextTheTypefaceDrawsWholeIsDrawnAndMeasuredExactlyAsBefore)
{
    const CustomLNF lnf;
    const juce::Typeface::Ptr wrapped[] = { lnf.regularTypeface, lnf.boldTypeface, lnf.italicTypeface,
                                            lnf.boldItalicTypeface, lnf.lightTypeface, lnf.lightItalicTypeface };

    for (int i = 0; i < 6; ++i)
    {
        const auto bare = bareTypeface (i);
        SCOPED_TRACE (bare->getStyle());
        ASSERT_EQ (wrapped[i]->getName(), bare->getName());
        ASSERT_EQ (wrapped[i]->getStyle(), bare->getStyle());
        EXPECT_EQ (wrapped[i]->getAscent(), bare->getAscent());
        EXPECT_EQ (wrapped[i]->getDescent(), bare->getDescent());

        for (const auto& text : wholeTexts)
        {
            SCOPED_TRACE (text);
            EXPECT_EQ (wrapped[i]->getStringWidth (text), bare->getStringWidth (text));

            juce::Array<int> glyphs, bareGlyphs;
            juce::Array<float> offsets, bareOffsets;
            wrapped[i]->getGlyphPositions (text, glyphs, offsets);
            bare->getGlyphPositions (text, bareGlyphs, bareOffsets);
            EXPECT_EQ (glyphs, bareGlyphs);
            EXPECT_EQ (offsets, bareOffsets);

            for (const auto height : { 11.0f, 12.0f, 13.0f, 40.0f })
                EXPECT_TRUE (sameImage (drawn (juce::Font (wrapped[i]).withHeight (height), text),
                                        drawn (juce::Font (bare).withHeight (height), text))) << height;
        }
    }

    // JUCE's default font, in its platform typeface and in the one the look gives it. With no
    // typeface or a collection alone, JUCE's own font list is empty: its typeface draws nothing,
    // and the look's is an embedded one.
    if (platformFonts() != PlatformFonts::machine)
        return;

    juce::Typeface::clearTypefaceCache();
    std::vector<juce::Image> before;

    for (const auto& text : wholeTexts)
        before.push_back (drawn (juce::Font (15.0f), text));

    CustomLNF defaultLook;
    const ScopedDefault installed (&defaultLook);

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE (sameImage (drawn (juce::Font (15.0f), wholeTexts[i]), before[i])) << wholeTexts[i];
}

TEST (TypefaceFallback, ABorrowedGlyphSitsOnTheBaselineAtTheSizeOfTheTextAroundIt)
{
    if (platformFonts() == PlatformFonts::none)
        GTEST_SKIP() << "no typeface has the ideograph";

    const CustomLNF lnf;

    for (const auto& font : { lnf.mainFont, lnf.titleFont.withHeight (40.0f) })
    {
        SCOPED_TRACE (font.getHeight());
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, utf8 ("H音Hg"), 0.0f, 0.0f);
        ASSERT_EQ (glyphs.getNumGlyphs(), 4);

        const auto bounds = [&glyphs] (int i)
        {
            juce::Path path;
            glyphs.getGlyph (i).createPath (path);
            return path.getBounds();
        };

        const auto h = bounds (0), ideograph = bounds (1), g = bounds (3);
        const auto ascent = font.getAscent();

        // Below the cap height, above the descenders, from about the baseline.
        EXPECT_LT (ideograph.getY(), h.getY() + 0.1f * ascent);
        EXPECT_GT (ideograph.getY(), -ascent);
        EXPECT_GT (ideograph.getBottom(), 0.0f);
        EXPECT_LE (ideograph.getBottom(), g.getBottom());
        EXPECT_GT (ideograph.getHeight(), h.getHeight());

        // Its own advance, square as ideographs are, between the two letters around it.
        const auto advance = glyphs.getGlyph (2).getLeft() - glyphs.getGlyph (1).getLeft();
        EXPECT_NEAR (advance, ideograph.getHeight(), 0.25f * ideograph.getHeight());
        EXPECT_GE (ideograph.getX(), glyphs.getGlyph (1).getLeft());
        EXPECT_LE (ideograph.getRight(), glyphs.getGlyph (2).getLeft());

        // What is measured is what is laid out.
        EXPECT_FLOAT_EQ (font.getStringWidthFloat (utf8 ("H音Hg")), glyphs.getGlyph (3).getRight());
    }
}

TEST (TypefaceFallback, ABoldTypefaceBorrowsFromTheBoldStyleOfAFamily)
{
    if (! juce::Font::findAllTypefaceStyles ("DejaVu Sans").contains ("Bold"))
        GTEST_SKIP() << "DejaVu Sans Bold is not installed";

    // Hebrew, which Roboto Condensed lacks and DejaVu Sans has.
    const auto alef = (juce::juce_wchar) 0x05d0;
    const auto search = TypefaceFallback::ofFamilies ({ "DejaVu Sans" });

    for (const auto& [index, style] : { std::pair<int, const char*> { 0, "Book" }, { 1, "Bold" } })
    {
        SCOPED_TRACE (style);
        const auto own = bareTypeface (index);
        const auto typeface = TypefaceFallback::withFallback (own, search);
        const auto lender = search->findTypefaceFor (alef, own->getName(), own->getStyle());
        ASSERT_NE (lender, nullptr);
        EXPECT_EQ (lender->getName(), "DejaVu Sans");
        EXPECT_EQ (lender->getStyle(), style);

        juce::Array<int> glyphs, lenderGlyphs;
        juce::Array<float> offsets, lenderOffsets;
        typeface->getGlyphPositions (juce::String::charToString (alef), glyphs, offsets);
        lender->getGlyphPositions (juce::String::charToString (alef), lenderGlyphs, lenderOffsets);
        ASSERT_EQ (glyphs.size(), 1);

        // The lender's own outline and advance, scaled to the ascent of the typeface it lends to.
        const auto scale = own->getAscent() / lender->getAscent();
        juce::Path outline, expected;
        ASSERT_TRUE (typeface->getOutlineForGlyph (glyphs[0], outline));
        ASSERT_TRUE (lender->getOutlineForGlyph (lenderGlyphs[0], expected));
        expected.applyTransform (juce::AffineTransform::scale (scale));
        EXPECT_EQ (outline, expected);
        EXPECT_FLOAT_EQ (offsets[1], lenderOffsets[1] * scale);

        // The lender draws the glyph as JUCE's own typeface of its font does: same size, same place.
        const auto juces = juce::Typeface::createSystemTypefaceFor (juce::Font ("DejaVu Sans", style, 10.0f));
        juce::Array<int> jucesGlyphs;
        juce::Array<float> jucesOffsets;
        juces->getGlyphPositions (juce::String::charToString (alef), jucesGlyphs, jucesOffsets);
        juce::Path jucesOutline;
        ASSERT_TRUE (juces->getOutlineForGlyph (jucesGlyphs[0], jucesOutline));
        EXPECT_FLOAT_EQ (lender->getAscent(), juces->getAscent());
        EXPECT_FLOAT_EQ (lenderOffsets[1], jucesOffsets[1]);
        juce::Path lenderOutline;
        ASSERT_TRUE (lender->getOutlineForGlyph (lenderGlyphs[0], lenderOutline));
        const auto a = jucesOutline.getBounds(), b = lenderOutline.getBounds();
        EXPECT_NEAR (a.getX(), b.getX(), 1.0e-5f);
        EXPECT_NEAR (a.getY(), b.getY(), 1.0e-5f);
        EXPECT_NEAR (a.getRight(), b.getRight(), 1.0e-5f);
        EXPECT_NEAR (a.getBottom(), b.getBottom(), 1.0e-5f);
    }
}

TEST (TypefaceFallback, ATypefaceIsSoughtOnceForEachCharacterLackedAndNeverForOthers)
{
    const juce::ReferenceCountedObjectPtr<CountingFallback> counting (new CountingFallback());
    const auto font = juce::Font (TypefaceFallback::withFallback (bareTypeface (0), counting.get())).withHeight (12.0f);

    for (const auto& text : wholeTexts)
        drawn (font, text);

    EXPECT_TRUE (counting->asked.empty());

    const auto distinctLacked = [] (std::initializer_list<juce::String> texts)
    {
        std::set<juce::juce_wchar> characters;

        for (const auto& text : texts)
        {
            const auto lacked = withoutSpacesAndLatin (text);

            for (auto t = lacked.getCharPointer(); ! t.isEmpty();)
                characters.insert (t.getAndAdvance());
        }

        return characters.size();
    };

    for (int paints = 0; paints < 3; ++paints)
    {
        drawn (font, mixedAndMarked);
        font.getStringWidthFloat (japanese);
        EXPECT_EQ (counting->asked.size(), distinctLacked ({ mixedAndMarked }));
    }

    // Only what has not been asked yet.
    drawn (font, chinese);
    EXPECT_EQ (counting->asked.size(), distinctLacked ({ mixedAndMarked, chinese }));
}

TEST (TypefaceFallback, AHebrewNameDrawsInHebrewAfterThreeHundredCharactersThatNoTypefaceHas)
{
    if (platformFonts() != PlatformFonts::machine)
        GTEST_SKIP() << "the machine's own typefaces have the Hebrew";

    // A typeface of its own, so that nothing is known of these characters yet; the installed
    // typefaces' fallback is the one the whole process shares.
    const auto typeface = TypefaceFallback::withFallback (BinaryData::RobotoCondensedRegular_ttf,
                                                          (size_t) BinaryData::RobotoCondensedRegular_ttfSize);
    const auto font = juce::Font (typeface).withHeight (12.0f);

    // Six names of fifty, as a preset list shows them.
    for (int name = 0; name < 6; ++name)
    {
        const auto symbols = charactersNoTypefaceHas (50, 50 * name);
        EXPECT_EQ (charactersDrawnAsBoxes (symbols.substring (0, 3), [&font] (const juce::String& text) { return drawn (font, text); }),
                   symbols.substring (0, 3));
        drawn (font, symbols);
    }

    EXPECT_EQ (charactersDrawnAsBoxes (hebrew, [&font] (const juce::String& text) { return drawn (font, text); }), "");
}

TEST (TypefaceFallback, ANameInCjkDrawsFromTheOneTypefaceInstalledAsACollection)
{
    if (platformFonts() != PlatformFonts::collection)
        GTEST_SKIP() << "only with WenQuanYi Zen Hei's collection alone";

    const CustomLNF lnf;

    for (const auto& name : { japanese, chinese, korean, mixedAndMarked })
    {
        SCOPED_TRACE (name);

        for (const auto& font : { lnf.mainFont, lnf.titleFont, lnf.listFont })
            EXPECT_EQ (charactersDrawnAsBoxes (name, [&font] (const juce::String& text) { return drawn (font, text); }), "");
    }

    // From the collection's face, in the embedded typeface's place.
    const auto lender = TypefaceFallback::installed()->findTypefaceFor (0x97f3, lnf.regularTypeface->getName(), "Regular");
    ASSERT_NE (lender, nullptr);
    EXPECT_TRUE (lender->getName().startsWith ("WenQuanYi Zen Hei")) << lender->getName();
}

TEST (TypefaceFallback, WithNoTypefaceAtAllTheEmbeddedTypefacesDrawTheirOwnAndBoxesTheRest)
{
    if (platformFonts() != PlatformFonts::none)
        GTEST_SKIP() << "only where the platform has no typeface at all";

    CustomLNF lnf;

    for (const auto& name : { mixedAndMarked, hebrew, charactersNoTypefaceHas (5) })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (charactersDrawnAsBoxes (name, [&lnf] (const juce::String& text) { return drawn (lnf.mainFont, text); }),
                   withoutSpacesAndLatin (name));
    }

    for (const auto& text : wholeTexts)
        EXPECT_TRUE (sameImage (drawn (lnf.mainFont, text), drawn (juce::Font (bareTypeface (0)).withHeight (12.0f), text))) << text;
}

TEST (TypefaceFallback, JucesDefaultFontsDrawWhatThePlatformHasOrElseTheEmbeddedTypefacesWithTheLookAsTheDefault)
{
    // Where the platform has no typeface, JUCE's typeface for a glyph it cannot load is the one of
    // its fallback font: through the look, one that passes what it lacks back to it.
    // Where JUCE lists none at all (no typeface, or a collection alone, which its scan skips), JUCE's
    // fonts take the embedded typeface of their style, lending from the collection as it does.
    CustomLNF lnf;
    const ScopedDefault installed (&lnf);
    const auto sans = juce::Font::getDefaultSansSerifFontName();

    const std::pair<juce::Font, juce::Typeface::Ptr> fonts[] = { { juce::Font (15.0f), lnf.regularTypeface },
                                                                  { juce::Font (sans, "Bold", 15.0f), lnf.boldTypeface },
                                                                  { juce::Font (sans, "Italic", 12.0f), lnf.italicTypeface } };

    for (const auto& [font, embedded] : fonts)
    {
        SCOPED_TRACE (font.getTypefaceStyle());

        for (const auto& text : { juce::String ("Warm Strings"), mixedAndMarked, hebrew })
        {
            SCOPED_TRACE (text);
            const auto width = font.getStringWidthFloat (text);
            const auto image = drawn (font, text);

            if (platformFonts() != PlatformFonts::machine)
            {
                const auto inEmbedded = juce::Font (embedded).withHeight (font.getHeight());
                EXPECT_GT (width, 0.0f);
                EXPECT_EQ (width, inEmbedded.getStringWidthFloat (text));
                EXPECT_TRUE (sameImage (image, drawn (inEmbedded, text)));
            }
            else
            {
                EXPECT_GT (width, 0.0f);
            }
        }
    }
}
