#include "widgets/WidgetTestHelpers.h"

#include "BinaryData.h"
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
        juce::Typeface::Ptr findTypefaceFor (juce::juce_wchar character, const juce::String& style) override
        {
            asked.push_back (character);
            return TypefaceFallback::installed()->findTypefaceFor (character, style);
        }

        std::vector<juce::juce_wchar> asked;
    };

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
        const ScopedDefault installed (&defaultLook);
        const juce::Font platformFont (15.0f);
        EXPECT_EQ (charactersDrawnAsBoxes (name, [&] (const juce::String& text) { return drawn (platformFont, text); }), "")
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

    // JUCE's default font, in its platform typeface and in the one the look gives it.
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
        const auto lender = juce::Typeface::createSystemTypefaceFor (juce::Font ("DejaVu Sans", style, 10.0f));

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
