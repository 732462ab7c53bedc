#include "widgets/TypefaceFallback.h"

#include <juce_events/juce_events.h>

#include <map>
#include <optional>

namespace
{
    using juce::juce_wchar;

    /** What a typeface draws for one character. */
    struct Glyph
    {
        int number = -1;
        juce::Path outline;

        // JUCE's FreeType typefaces number glyphs by character and give every missing one the same
        // outline; the platforms' own typefaces give every missing one glyph 0.
        bool isSameAs (const Glyph& other) const    { return number == other.number || outline == other.outline; }
    };

    Glyph glyphOf (juce::Typeface& typeface, juce_wchar character)
    {
        juce::Array<int> numbers;
        juce::Array<float> offsets;
        typeface.getGlyphPositions (juce::String::charToString (character), numbers, offsets);

        Glyph glyph;

        if (numbers.size() == 1)
        {
            glyph.number = numbers.getFirst();
            typeface.getOutlineForGlyph (glyph.number, glyph.outline);
        }

        return glyph;
    }

    /** Tells which characters a typeface draws with a glyph of its own, by comparing each with
        what it draws for code points that no typeface has: its missing-glyph box. Not thread-safe.
    */
    class GlyphCheck
    {
    public:
        explicit GlyphCheck (juce::Typeface& typefaceToCheck) : typeface (typefaceToCheck) {}

        /** False for a typeface that draws two unassigned code points differently (a font of
            placeholders): it cannot be told what it lacks.
        */
        bool canTell()
        {
            measure();
            return missing.has_value();
        }

        /** True for every character of a typeface that cannot be told. */
        bool hasGlyphFor (juce_wchar character)
        {
            // Spaces and controls are never looked for elsewhere, even where the box is empty.
            if (character <= ' ')
                return true;

            measure();
            return ! missing.has_value() || ! glyphOf (typeface, character).isSameAs (*missing);
        }

    private:
        void measure()
        {
            if (measured)
                return;

            measured = true;

            // Unassigned, and in blocks far apart.
            auto first = glyphOf (typeface, 0x0378);

            if (first.isSameAs (glyphOf (typeface, 0x2fe0)))
                missing = std::move (first);
        }

        juce::Typeface& typeface;
        bool measured = false;
        std::optional<Glyph> missing;
    };

    //==============================================================================
    /** The typefaces that lend glyphs, numbered for the whole process, so that a glyph number
        means one glyph in every typeface of one name and style: JUCE's glyph cache tells glyphs
        apart by the font's name, style, size and the number alone.
    */
    class LenderNumbers
    {
    public:
        static constexpr int glyphBits = 21;    // every code point, and every glyph index of a font
        static constexpr int maxLenders = 1 << 9;

        /** The lender's number, given one if it has none; -1 when all are taken. */
        int numberOf (const juce::Typeface::Ptr& lender)
        {
            const juce::ScopedLock sl (lock);

            for (size_t i = 0; i < lenders.size(); ++i)
                if (lenders[i] == lender)
                    return (int) i;

            if ((int) lenders.size() >= maxLenders)
                return -1;

            lenders.push_back (lender);
            return (int) lenders.size() - 1;
        }

        juce::Typeface::Ptr lender (int number) const
        {
            const juce::ScopedLock sl (lock);
            return juce::isPositiveAndBelow (number, (int) lenders.size()) ? lenders[(size_t) number] : nullptr;
        }

        /** Above every glyph number of a typeface of its own. */
        static bool fits (int glyph)                { return juce::isPositiveAndBelow (glyph, 1 << glyphBits); }
        static int encode (int lender, int glyph)   { return (1 << 30) | (lender << glyphBits) | glyph; }
        static bool isEncoded (int glyph)           { return glyph >= (1 << 30); }
        static int lenderOf (int glyph)             { return (glyph >> glyphBits) & (maxLenders - 1); }
        static int glyphOf (int glyph)              { return glyph & ((1 << glyphBits) - 1); }

    private:
        juce::CriticalSection lock;
        std::vector<juce::Typeface::Ptr> lenders;
    };

    //==============================================================================
    /** A typeface that draws what its own typeface has exactly as that one does, and each other
        character with a glyph of the typeface the fallback finds for it, scaled so that the two
        ascents match on one baseline. Which typeface draws a character is found once and kept.
    */
    class FallbackTypeface final : public juce::Typeface
    {
    public:
        FallbackTypeface (juce::Typeface::Ptr ownTypeface, TypefaceFallback::Ptr fallbackToUse)
            : Typeface (ownTypeface->getName(), ownTypeface->getStyle())
            , own (std::move (ownTypeface))
            , fallback (std::move (fallbackToUse))
            , check (*own)
        {
        }

        //==============================================================================
        float getAscent() const override                                { return own->getAscent(); }
        float getDescent() const override                               { return own->getDescent(); }
        float getHeightToPointsFactor() const override                  { return own->getHeightToPointsFactor(); }
        bool isSuitableForFont (const juce::Font& font) const override  { return own->isSuitableForFont (font); }
        bool isHinted() const override                                  { return own->isHinted(); }

        float getStringWidth (const juce::String& text) override
        {
            if (ownDrawsWhole (text))
                return own->getStringWidth (text);

            auto width = 0.0f;

            forEachRun (text, [&width] (juce::Typeface& source, const juce::String& run, float scale, int)
            {
                width += source.getStringWidth (run) * scale;
            });

            return width;
        }

        void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
        {
            if (ownDrawsWhole (text))
            {
                own->getGlyphPositions (text, glyphs, xOffsets);
                return;
            }

            auto x = 0.0f;
            xOffsets.add (x);

            forEachRun (text, [&] (juce::Typeface& source, const juce::String& run, float scale, int lender)
            {
                juce::Array<int> runGlyphs;
                juce::Array<float> runOffsets;
                source.getGlyphPositions (run, runGlyphs, runOffsets);

                if (runOffsets.size() != runGlyphs.size() + 1)
                    return;

                for (int i = 0; i < runGlyphs.size(); ++i)
                {
                    glyphs.add (lender < 0 ? runGlyphs[i] : LenderNumbers::encode (lender, runGlyphs[i]));
                    xOffsets.add (x + runOffsets[i + 1] * scale);
                }

                x += runOffsets.getLast() * scale;
            });
        }

        bool getOutlineForGlyph (int glyph, juce::Path& path) override
        {
            if (! LenderNumbers::isEncoded (glyph))
                return own->getOutlineForGlyph (glyph, path);

            const auto lender = lenders->lender (LenderNumbers::lenderOf (glyph));

            if (lender == nullptr || ! lender->getOutlineForGlyph (LenderNumbers::glyphOf (glyph), path))
                return false;

            path.applyTransform (juce::AffineTransform::scale (scaleFor (*lender)));
            return true;
        }

        juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight) override
        {
            if (! LenderNumbers::isEncoded (glyph))
                return own->getEdgeTableForGlyph (glyph, transform, fontHeight);

            const auto lender = lenders->lender (LenderNumbers::lenderOf (glyph));

            if (lender == nullptr)
                return nullptr;

            const auto scale = scaleFor (*lender);
            return lender->getEdgeTableForGlyph (LenderNumbers::glyphOf (glyph),
                                                 juce::AffineTransform::scale (scale).followedBy (transform),
                                                 fontHeight * scale);
        }

    private:
        // Which typeface draws a character: not known yet, this one's own, or lender (code - firstLender).
        static constexpr uint16_t unknown = 0, ownCode = 1, firstLender = 2;

        /** The scale that gives the lender's glyphs this typeface's ascent. */
        float scaleFor (juce::Typeface& lender) const
        {
            const auto scale = own->getAscent() / lender.getAscent();
            return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
        }

        bool ownDrawsWhole (const juce::String& text)
        {
            for (auto t = text.getCharPointer(); ! t.isEmpty();)
            {
                // What every measure of a Latin text asks, answered before anything else.
                const auto character = t.getAndAdvance();

                if (juce::isPositiveAndBelow (character, (juce_wchar) low.size())
                    && low[(size_t) character].load (std::memory_order_relaxed) == ownCode)
                    continue;

                if (sourceOf (character) >= firstLender)
                    return false;
            }

            return true;
        }

        /** Calls back with each run of characters that one typeface draws: the typeface, the run,
            the scale of its widths and its lender number (-1 for the own typeface).
        */
        template <typename Callback>
        void forEachRun (const juce::String& text, Callback&& callback)
        {
            for (auto t = text.getCharPointer(); ! t.isEmpty();)
            {
                const auto start = t;
                const auto code = sourceOf (*t);

                do
                    ++t;
                while (! t.isEmpty() && sourceOf (*t) == code);

                const juce::String run (start, t);
                const auto lenderNumber = code >= firstLender ? code - firstLender : -1;
                const auto lender = lenderNumber >= 0 ? lenders->lender (lenderNumber) : nullptr;

                if (lender != nullptr)
                    callback (*lender, run, scaleFor (*lender), lenderNumber);
                else
                    callback (*own, run, 1.0f, -1);
            }
        }

        uint16_t sourceOf (juce_wchar character)
        {
            // Latin, Greek and Cyrillic without a lock: every paint of their text asks.
            if (juce::isPositiveAndBelow (character, (juce_wchar) low.size()))
            {
                auto& cached = low[(size_t) character];
                auto code = cached.load (std::memory_order_relaxed);

                if (code == unknown)
                {
                    code = findSource (character);
                    cached.store (code, std::memory_order_relaxed);
                }

                return code;
            }

            {
                const juce::ScopedLock sl (lock);

                if (const auto known = high.find (character); known != high.end())
                    return known->second;
            }

            const auto code = findSource (character);
            const juce::ScopedLock sl (lock);
            return high.emplace (character, code).first->second;
        }

        uint16_t findSource (juce_wchar character)
        {
            {
                const juce::ScopedLock sl (lock);

                if (check.hasGlyphFor (character))
                    return ownCode;
            }

            // Asked without the lock held: the search checks other typefaces, which may come back here.
            const auto lender = fallback->findTypefaceFor (character, getStyle());

            if (lender == nullptr || lender.get() == this || ! fitsGlyphNumbers (*lender, character))
                return ownCode;

            const auto number = lenders->numberOf (lender);
            return number < 0 ? ownCode : (uint16_t) (firstLender + number);
        }

        static bool fitsGlyphNumbers (juce::Typeface& lender, juce_wchar character)
        {
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            lender.getGlyphPositions (juce::String::charToString (character), numbers, offsets);
            return numbers.size() == 1 && LenderNumbers::fits (numbers.getFirst());
        }

        juce::Typeface::Ptr own;
        TypefaceFallback::Ptr fallback;
        juce::SharedResourcePointer<LenderNumbers> lenders;

        juce::CriticalSection lock;
        GlyphCheck check;
        std::array<std::atomic<uint16_t>, 0x800> low {};
        std::map<juce_wchar, uint16_t> high;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
    };

    //==============================================================================
    /** A search of installed families for a typeface with a glyph for a character, in the style
        nearest to the one asked for. What it finds, or that it found nothing, is kept.
    */
    class InstalledTypefaces final : public TypefaceFallback
    {
    public:
        /** Without families: those the platform lists, taken at the first search. */
        explicit InstalledTypefaces (std::optional<juce::StringArray> familiesToSearch)
            : families (std::move (familiesToSearch))
        {
        }

        juce::Typeface::Ptr findTypefaceFor (juce_wchar character, const juce::String& style) override
        {
            const juce::ScopedLock sl (lock);

            // A typeface being checked may ask back, through JUCE's own fallback for a glyph it
            // cannot load: it finds nothing.
            if (searching)
                return nullptr;

            const auto key = std::make_pair (character, style);

            if (const auto known = found.find (key); known != found.end())
                return known->second;

            const juce::ScopedValueSetter<bool> inSearch (searching, true);
            return found.emplace (key, search (character, style)).first->second;
        }

    private:
        /** A failed search opens every installed family: after this many, a character that no
            lending typeface has is looked for no further, so that a text of many characters that
            nothing has (a name in a hostile project, say) costs no more than this many searches.
        */
        static constexpr int maxFailedSearches = 256;

        /** A family in a style, opened once for the whole search. */
        struct Candidate
        {
            juce::String family, style;
            juce::Typeface::Ptr typeface;   // nullptr when the platform cannot open it
            std::unique_ptr<GlyphCheck> check;
            bool lends = false;
        };

        juce::Typeface::Ptr search (juce_wchar character, const juce::String& style)
        {
            // Those that lend already first, so that one typeface draws a script throughout.
            for (auto* lender : lending)
                if (nearestStyle (lender->family, style) == lender->style && lender->check->hasGlyphFor (character))
                    return lender->typeface;

            if (failedSearches >= maxFailedSearches)
                return nullptr;

            if (! families.has_value())
                families = installedFamilies();

            for (const auto& family : *families)
            {
                auto& candidate = candidateFor (family, nearestStyle (family, style));

                if (candidate.typeface == nullptr || candidate.lends)
                    continue;

                if (candidate.check->canTell() && candidate.check->hasGlyphFor (character))
                {
                    candidate.lends = true;
                    lending.push_back (&candidate);
                    return candidate.typeface;
                }
            }

            ++failedSearches;
            return nullptr;
        }

        Candidate& candidateFor (const juce::String& family, const juce::String& style)
        {
            auto& candidate = candidates[std::make_pair (family, style)];

            if (candidate == nullptr)
            {
                candidate = std::make_unique<Candidate>();
                candidate->family = family;
                candidate->style = style;

                auto typeface = juce::Typeface::createSystemTypefaceFor (juce::Font (family, style, 10.0f));

                // A family that the platform lists but cannot open comes without a name.
                if (typeface != nullptr && typeface->getName().isNotEmpty())
                {
                    candidate->typeface = typeface;
                    candidate->check = std::make_unique<GlyphCheck> (*typeface);
                }
            }

            return *candidate;
        }

        /** Every installed family, the platform's default sans-serif first: where it has the
            character, it is drawn as the platform's own texts draw it.
        */
        static juce::StringArray installedFamilies()
        {
            auto names = juce::Font::findAllTypefaceNames();
            const juce::Font sans (juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultStyle(), 10.0f);

            if (const auto typeface = juce::Font::getDefaultTypefaceForFont (sans))
                if (const auto index = names.indexOf (typeface->getName()); index > 0)
                    names.move (index, 0);

            return names;
        }

        const juce::String& nearestStyle (const juce::String& family, const juce::String& wanted)
        {
            auto& nearest = nearestStyles[std::make_pair (family, wanted)];

            if (nearest.isEmpty())
                nearest = findNearestStyle (family, wanted);

            return nearest;
        }

        static juce::String findNearestStyle (const juce::String& family, const juce::String& wanted)
        {
            const auto styles = juce::Font::findAllTypefaceStyles (family);

            if (styles.contains (wanted))
                return wanted;

            const auto isBold = [] (const juce::String& s) { return s.containsWholeWordIgnoreCase ("Bold"); };
            const auto isItalic = [] (const juce::String& s)
            {
                return s.containsWholeWordIgnoreCase ("Italic") || s.containsWholeWordIgnoreCase ("Oblique");
            };

            for (const auto& style : styles)
                if (isBold (style) == isBold (wanted) && isItalic (style) == isItalic (wanted))
                    return style;

            for (const auto& style : styles)
                if (isBold (style) == isBold (wanted))
                    return style;

            return styles.isEmpty() ? wanted : styles[0];
        }

        juce::CriticalSection lock;
        bool searching = false;
        std::optional<juce::StringArray> families;
        std::map<std::pair<juce::String, juce::String>, std::unique_ptr<Candidate>> candidates;
        std::map<std::pair<juce::String, juce::String>, juce::String> nearestStyles;
        std::vector<Candidate*> lending;
        int failedSearches = 0;
        std::map<std::pair<juce_wchar, juce::String>, juce::Typeface::Ptr> found;
    };

    /** The one search of the installed typefaces; released when JUCE shuts down. */
    class InstalledSearch final : public juce::DeletedAtShutdown
    {
    public:
        ~InstalledSearch() override { clearSingletonInstance(); }

        const TypefaceFallback::Ptr search { new InstalledTypefaces (std::nullopt) };

        JUCE_DECLARE_SINGLETON (InstalledSearch, false)
    };

    JUCE_IMPLEMENT_SINGLETON (InstalledSearch)
} // namespace

//==============================================================================
TypefaceFallback::Ptr TypefaceFallback::installed()
{
    return InstalledSearch::getInstance()->search;
}

TypefaceFallback::Ptr TypefaceFallback::ofFamilies (const juce::StringArray& families)
{
    return new InstalledTypefaces (families);
}

juce::Typeface::Ptr TypefaceFallback::withFallback (juce::Typeface::Ptr typeface, Ptr fallback)
{
    if (typeface == nullptr || fallback == nullptr || isWithFallback (*typeface))
        return typeface;

    return new FallbackTypeface (std::move (typeface), std::move (fallback));
}

bool TypefaceFallback::isWithFallback (const juce::Typeface& typeface)
{
    return dynamic_cast<const FallbackTypeface*> (&typeface) != nullptr;
}
