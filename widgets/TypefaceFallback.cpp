#include "widgets/TypefaceFallback.h"

#include <juce_events/juce_events.h>

#include <map>
#include <optional>
#include <unordered_map>

#if JUCE_LINUX || JUCE_BSD
 #include <fontconfig/fontconfig.h>
 #include <ft2build.h>
 #include FT_FREETYPE_H
 #include FT_OUTLINE_H
#endif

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

    /** Which characters a typeface has a glyph of its own for. Not thread-safe. */
    class Coverage
    {
    public:
        virtual ~Coverage() = default;

        virtual bool has (juce_wchar character) = 0;
    };

    /** Tells which characters a typeface draws with a glyph of its own, by comparing each with
        what it draws for code points that no typeface has: its missing-glyph box. Each character
        asked adds a glyph to a typeface of JUCE's, so this is only for a typeface whose font file
        is not known.
    */
    class GlyphCheck final : public Coverage
    {
    public:
        explicit GlyphCheck (juce::Typeface& typefaceToCheck) : typeface (typefaceToCheck) {}

        /** True for every character of a typeface that cannot be told. */
        bool has (juce_wchar character) override
        {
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
    /** Marks a typeface as in use on this thread while it lives: JUCE's typefaces hand a glyph they
        cannot load to the typeface of JUCE's fallback font, which may be the one that called them.
    */
    class ScopedUse
    {
    public:
        explicit ScopedUse (const juce::Typeface& typefaceInUse)
            : typeface (&typefaceInUse)
            , reentered (std::find (inUse.begin(), inUse.end(), typeface) != inUse.end())
        {
            if (! reentered)
                inUse.push_back (typeface);
        }

        ~ScopedUse()
        {
            if (! reentered)
                inUse.pop_back();
        }

        /** Whether the typeface was in use already, further up this thread's calls. */
        bool isReentry() const  { return reentered; }

    private:
        static thread_local std::vector<const juce::Typeface*> inUse;

        const juce::Typeface* typeface;
        const bool reentered;

        JUCE_DECLARE_NON_COPYABLE (ScopedUse)
    };

    thread_local std::vector<const juce::Typeface*> ScopedUse::inUse;

    //==============================================================================
    /** A typeface that draws what its own typeface has exactly as that one does, and each other
        character with a glyph of the typeface the fallback finds for it, scaled so that the two
        ascents match on one baseline. Which typeface draws a character is found once and kept.
        What no typeface has is drawn as the own typeface's box for one code point it lacks, so
        that a text of many such characters adds no glyph to it for each.
    */
    class FallbackTypeface final : public juce::Typeface
    {
    public:
        FallbackTypeface (juce::Typeface::Ptr ownTypeface, TypefaceFallback::Ptr fallbackToUse, std::unique_ptr<Coverage> ownCoverage)
            : Typeface (ownTypeface->getName(), ownTypeface->getStyle())
            , own (std::move (ownTypeface))
            , fallback (std::move (fallbackToUse))
            , coverage (ownCoverage != nullptr ? std::move (ownCoverage) : std::make_unique<GlyphCheck> (*own))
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
            const ScopedUse use (*this);

            if (use.isReentry())
                return 0.0f;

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
            const ScopedUse use (*this);

            if (use.isReentry())
                return;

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
            const ScopedUse use (*this);

            if (use.isReentry())
                return false;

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
            const ScopedUse use (*this);

            if (use.isReentry())
                return nullptr;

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
        // Which typeface draws a character: not known yet, this one's own, this one's own as a box
        // (no typeface has it), or lender (code - firstLender).
        static constexpr uint16_t unknown = 0, ownCode = 1, boxCode = 2, firstLender = 3;

        // Unassigned: what a character that no typeface has is drawn as.
        static constexpr juce_wchar boxCharacter = 0x0378;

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

                if (sourceOf (character) != ownCode)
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
                auto length = 0;

                do
                {
                    ++t;
                    ++length;
                }
                while (! t.isEmpty() && sourceOf (*t) == code);

                if (code == boxCode)
                {
                    callback (*own, juce::String::repeatedString (juce::String::charToString (boxCharacter), length), 1.0f, -1);
                    continue;
                }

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
            // Spaces and controls are never looked for elsewhere, even where the box is empty.
            if (character <= ' ')
                return ownCode;

            bool canDrawBox = false;

            {
                const juce::ScopedLock sl (lock);

                if (coverage->has (character))
                    return ownCode;

                if (! ownLacksBox.has_value())
                    ownLacksBox = ! coverage->has (boxCharacter);

                canDrawBox = *ownLacksBox;
            }

            // Asked without the lock held: the search may open typefaces, which may come back here.
            const auto lender = fallback->findTypefaceFor (character, getName(), getStyle());

            if (lender == nullptr || lender.get() == this || ! fitsGlyphNumbers (*lender, character))
                return canDrawBox ? boxCode : ownCode;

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
        std::unique_ptr<Coverage> coverage;
        std::optional<bool> ownLacksBox;
        std::array<std::atomic<uint16_t>, 0x800> low {};
        std::map<juce_wchar, uint16_t> high;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
    };

#if JUCE_LINUX || JUCE_BSD
    //==============================================================================
    /** The FreeType library of the typefaces opened here, for the whole process. Faces are made
        and released under its lock, as FreeType asks.
    */
    struct FreeTypeLibrary
    {
        static FreeTypeLibrary& get()
        {
            static FreeTypeLibrary instance;
            return instance;
        }

        FT_Library library = nullptr;
        juce::CriticalSection lock;

    private:
        FreeTypeLibrary()
        {
            if (FT_Init_FreeType (&library) != 0)
                library = nullptr;
        }
    };

    /** What a font's character map names: the characters with a glyph of their own. */
    class CharsetCoverage final : public Coverage
    {
    public:
        explicit CharsetCoverage (FcCharSet* charsetToOwn) : charset (charsetToOwn) {}
        ~CharsetCoverage() override { FcCharSetDestroy (charset); }

        bool has (juce_wchar character) override { return FcCharSetHasChar (charset, (FcChar32) character) != FcFalse; }

    private:
        FcCharSet* const charset;

        JUCE_DECLARE_NON_COPYABLE (CharsetCoverage)
    };

    /** The characters of a face that have a glyph: those JUCE's FreeType typefaces draw with one. */
    FcCharSet* charsetOf (FT_Face face)
    {
        auto* charset = FcCharSetCreate();
        FT_UInt glyph = 0;

        for (auto character = FT_Get_First_Char (face, &glyph); glyph != 0; character = FT_Get_Next_Char (face, character, &glyph))
            FcCharSetAddChar (charset, (FcChar32) character);

        return charset;
    }

    std::unique_ptr<Coverage> coverageOfData (const void* data, size_t size)
    {
        auto& freeType = FreeTypeLibrary::get();
        const juce::ScopedLock sl (freeType.lock);
        FT_Face face = nullptr;

        if (freeType.library == nullptr
            || FT_New_Memory_Face (freeType.library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) != 0)
            return nullptr;

        auto coverage = std::make_unique<CharsetCoverage> (charsetOf (face));
        FT_Done_Face (face);
        return coverage;
    }

    /** Which characters the installed typeface of the family and style has, as the font
        configuration lists it; nullptr when it lists none such.
    */
    std::unique_ptr<Coverage> coverageOfInstalled (const juce::String& family, const juce::String& style)
    {
        if (family.isEmpty())
            return nullptr;

        auto* pattern = FcPatternCreate();
        FcPatternAddString (pattern, FC_FAMILY, (const FcChar8*) family.toRawUTF8());
        FcPatternAddString (pattern, FC_STYLE, (const FcChar8*) style.toRawUTF8());
        auto* objects = FcObjectSetBuild (FC_CHARSET, nullptr);
        auto* fonts = FcFontList (nullptr, pattern, objects);
        FcObjectSetDestroy (objects);
        FcPatternDestroy (pattern);

        std::unique_ptr<Coverage> coverage;
        FcCharSet* charset = nullptr;

        if (fonts != nullptr && fonts->nfont > 0 && FcPatternGetCharSet (fonts->fonts[0], FC_CHARSET, 0, &charset) == FcResultMatch)
            coverage = std::make_unique<CharsetCoverage> (FcCharSetCopy (charset));

        if (fonts != nullptr)
            FcFontSetDestroy (fonts);

        return coverage;
    }

    //==============================================================================
    /** A typeface of one face of a font file, collections included, drawn as JUCE's FreeType
        typefaces draw theirs: unhinted outlines, heights as a fraction of ascent plus descent.
        Glyphs are numbered as the face numbers them and each is read once.
    */
    class FontFileTypeface final : public juce::Typeface
    {
    public:
        /** nullptr when the face cannot be opened or has no outlines. */
        static juce::Typeface::Ptr open (const juce::String& file, int faceIndex)
        {
            auto& freeType = FreeTypeLibrary::get();
            const juce::ScopedLock sl (freeType.lock);
            FT_Face face = nullptr;

            if (freeType.library == nullptr || FT_New_Face (freeType.library, file.toRawUTF8(), faceIndex, &face) != 0)
                return nullptr;

            if ((face->face_flags & FT_FACE_FLAG_SCALABLE) == 0 || face->ascender - face->descender <= 0)
            {
                FT_Done_Face (face);
                return nullptr;
            }

            return new FontFileTypeface (face);
        }

        ~FontFileTypeface() override
        {
            const juce::ScopedLock sl (FreeTypeLibrary::get().lock);
            FT_Done_Face (face);
        }

        float getAscent() const override                { return ascent; }
        float getDescent() const override               { return 1.0f - ascent; }
        float getHeightToPointsFactor() const override  { return ascent; }

        float getStringWidth (const juce::String& text) override
        {
            const juce::ScopedLock sl (lock);
            auto width = 0.0f;

            for (auto t = text.getCharPointer(); ! t.isEmpty();)
                width += glyph (glyphIndexOf (t.getAndAdvance())).advance;

            return width;
        }

        void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
        {
            const juce::ScopedLock sl (lock);
            auto x = 0.0f;
            xOffsets.add (x);

            for (auto t = text.getCharPointer(); ! t.isEmpty();)
            {
                const auto index = glyphIndexOf (t.getAndAdvance());
                x += glyph (index).advance;
                glyphs.add ((int) index);
                xOffsets.add (x);
            }
        }

        bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
        {
            if (glyphNumber < 0 || glyphNumber >= face->num_glyphs)
                return false;

            const juce::ScopedLock sl (lock);
            path = glyph ((FT_UInt) glyphNumber).outline;
            return true;
        }

        juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float) override
        {
            juce::Path path;

            if (! getOutlineForGlyph (glyphNumber, path) || path.isEmpty())
                return nullptr;

            return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                        path, transform);
        }

    private:
        struct Glyph
        {
            juce::Path outline;
            float advance = 0.0f;
        };

        explicit FontFileTypeface (FT_Face faceToOwn)
            : Typeface (juce::String (juce::CharPointer_UTF8 (faceToOwn->family_name)),
                        juce::String (juce::CharPointer_UTF8 (faceToOwn->style_name)))
            , face (faceToOwn)
            , unitScale (1.0f / (float) (faceToOwn->ascender - faceToOwn->descender))
            , ascent ((float) faceToOwn->ascender * unitScale)
        {
        }

        FT_UInt glyphIndexOf (juce_wchar character) const  { return FT_Get_Char_Index (face, (FT_ULong) character); }

        const Glyph& glyph (FT_UInt index)
        {
            if (const auto found = loadedGlyphs.find (index); found != loadedGlyphs.end())
                return found->second;

            Glyph loaded;

            if (FT_Load_Glyph (face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) == 0)
            {
                loaded.advance = (float) face->glyph->metrics.horiAdvance * unitScale;

                if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
                    loaded.outline = outlineOf (face->glyph->outline, unitScale);
            }

            return loadedGlyphs.emplace (index, std::move (loaded)).first->second;
        }

        /** The outline in units of ascent plus descent, y downwards. */
        static juce::Path outlineOf (FT_Outline& outline, float scale)
        {
            struct Target
            {
                juce::Path path;
                float scale;
                bool inContour = false;

                juce::Point<float> point (const FT_Vector* v) const { return { (float) v->x * scale, (float) -v->y * scale }; }
                static Target& of (void* user)                      { return *static_cast<Target*> (user); }
            };

            FT_Outline_Funcs funcs {};
            funcs.move_to = [] (const FT_Vector* to, void* user)
            {
                auto& target = Target::of (user);

                if (target.inContour)
                    target.path.closeSubPath();

                target.path.startNewSubPath (target.point (to));
                target.inContour = true;
                return 0;
            };
            funcs.line_to = [] (const FT_Vector* to, void* user)
            {
                auto& target = Target::of (user);
                target.path.lineTo (target.point (to));
                return 0;
            };
            funcs.conic_to = [] (const FT_Vector* control, const FT_Vector* to, void* user)
            {
                auto& target = Target::of (user);
                target.path.quadraticTo (target.point (control), target.point (to));
                return 0;
            };
            funcs.cubic_to = [] (const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
            {
                auto& target = Target::of (user);
                target.path.cubicTo (target.point (control1), target.point (control2), target.point (to));
                return 0;
            };

            Target target { {}, scale };

            if (FT_Outline_Decompose (&outline, &funcs, &target) != 0)
                return {};

            if (target.inContour)
                target.path.closeSubPath();

            return std::move (target.path);
        }

        FT_Face const face;
        const float unitScale, ascent;

        juce::CriticalSection lock;
        std::unordered_map<FT_UInt, Glyph> loadedGlyphs;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontFileTypeface)
    };

    //==============================================================================
    /** The typefaces that fontconfig chooses: for each family and style asked for, the sorted set
        of fonts that fontconfig gives (the user's own configuration applied), taken once; a
        character is drawn with the first of them whose character set holds it. Only those that
        lend are opened, each face once for the process.
    */
    class ConfiguredTypefaces final : public TypefaceFallback
    {
    public:
        /** Without families: every font that fontconfig sorts in. */
        explicit ConfiguredTypefaces (std::optional<juce::StringArray> onlyTheseFamilies)
            : families (std::move (onlyTheseFamilies))
        {
        }

        ~ConfiguredTypefaces() override
        {
            for (auto& [key, choices] : sorted)
            {
                if (choices.fonts != nullptr)
                    FcFontSetDestroy (choices.fonts);

                FcCharSetDestroy (choices.all);
            }
        }

        juce::Typeface::Ptr findTypefaceFor (juce_wchar character, const juce::String& family, const juce::String& style) override
        {
            const juce::ScopedLock sl (lock);
            const auto& choices = choicesFor (family, style);

            if (! FcCharSetHasChar (choices.all, (FcChar32) character))
                return nullptr;

            for (const auto& candidate : choices.candidates)
                if (FcCharSetHasChar (candidate.charset, (FcChar32) character))
                    if (auto typeface = typefaceOf (candidate))
                        return typeface;

            return nullptr;
        }

    private:
        struct Candidate
        {
            juce::String file;
            int faceIndex = 0;
            const FcCharSet* charset = nullptr;    // the sorted set's
        };

        struct Choices
        {
            FcFontSet* fonts = nullptr;
            std::vector<Candidate> candidates;
            FcCharSet* all = FcCharSetCreate();    // what any of them has
        };

        static bool isBold (const juce::String& style)  { return style.containsWholeWordIgnoreCase ("Bold"); }

        static bool isItalic (const juce::String& style)
        {
            return style.containsWholeWordIgnoreCase ("Italic") || style.containsWholeWordIgnoreCase ("Oblique");
        }

        const Choices& choicesFor (const juce::String& family, const juce::String& style)
        {
            const auto key = std::make_tuple (family, isBold (style), isItalic (style));

            if (const auto found = sorted.find (key); found != sorted.end())
                return found->second;

            auto& choices = sorted[key];
            sort (choices, family, std::get<1> (key), std::get<2> (key));
            return choices;
        }

        void sort (Choices& choices, const juce::String& family, bool bold, bool italic) const
        {
            // The style asked for, and the family only as a weak preference, so that after it the
            // user's configuration of the generic families decides. Only bold asks for a weight:
            // light and the rest take the regular one.
            auto* pattern = FcPatternCreate();

            if (family.isNotEmpty())
            {
                FcValue value;
                value.type = FcTypeString;
                value.u.s = (const FcChar8*) family.toRawUTF8();
                FcPatternAddWeak (pattern, FC_FAMILY, value, FcTrue);
            }

            FcPatternAddInteger (pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger (pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute (pattern);

            // Trimmed, each font that adds no character to those before it is left out; that
            // leaves the nearest style of each family. A given list of families is taken whole.
            FcResult result = FcResultNoMatch;
            choices.fonts = FcFontSort (nullptr, pattern, families.has_value() ? FcFalse : FcTrue, nullptr, &result);
            FcPatternDestroy (pattern);

            if (choices.fonts == nullptr)
                return;

            std::vector<std::pair<int, Candidate>> ranked;

            for (int i = 0; i < choices.fonts->nfont; ++i)
            {
                auto* font = choices.fonts->fonts[i];
                FcChar8* file = nullptr;
                FcChar8* name = nullptr;
                FcCharSet* charset = nullptr;
                FcBool scalable = FcFalse;
                int faceIndex = 0;

                // JUCE draws outlines only.
                if (FcPatternGetString (font, FC_FILE, 0, &file) != FcResultMatch
                    || FcPatternGetCharSet (font, FC_CHARSET, 0, &charset) != FcResultMatch
                    || FcPatternGetBool (font, FC_SCALABLE, 0, &scalable) != FcResultMatch || scalable == FcFalse)
                    continue;

                FcPatternGetInteger (font, FC_INDEX, 0, &faceIndex);
                auto rank = i;

                if (families.has_value())
                {
                    if (FcPatternGetString (font, FC_FAMILY, 0, &name) != FcResultMatch)
                        continue;

                    rank = families->indexOf (juce::String (juce::CharPointer_UTF8 ((const char*) name)));

                    if (rank < 0)
                        continue;
                }

                ranked.push_back ({ rank, { juce::String (juce::CharPointer_UTF8 ((const char*) file)), faceIndex, charset } });
            }

            std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

            for (auto& [rank, candidate] : ranked)
            {
                FcCharSetMerge (choices.all, candidate.charset, nullptr);
                choices.candidates.push_back (std::move (candidate));
            }
        }

        juce::Typeface::Ptr typefaceOf (const Candidate& candidate)
        {
            const auto key = std::make_pair (candidate.file, candidate.faceIndex);

            if (const auto found = opened.find (key); found != opened.end())
                return found->second;

            return opened.emplace (key, FontFileTypeface::open (candidate.file, candidate.faceIndex)).first->second;
        }

        const std::optional<juce::StringArray> families;

        juce::CriticalSection lock;
        std::map<std::tuple<juce::String, bool, bool>, Choices> sorted;
        std::map<std::pair<juce::String, int>, juce::Typeface::Ptr> opened;    // nullptr: cannot be opened
    };

    TypefaceFallback::Ptr makeFallback (std::optional<juce::StringArray> families)
    {
        return new ConfiguredTypefaces (std::move (families));
    }
#else
    /** Elsewhere: nothing lends. */
    class NoTypefaces final : public TypefaceFallback
    {
    public:
        juce::Typeface::Ptr findTypefaceFor (juce_wchar, const juce::String&, const juce::String&) override { return nullptr; }
    };

    std::unique_ptr<Coverage> coverageOfData (const void*, size_t)                       { return nullptr; }
    std::unique_ptr<Coverage> coverageOfInstalled (const juce::String&, const juce::String&) { return nullptr; }
    TypefaceFallback::Ptr makeFallback (std::optional<juce::StringArray>)                 { return new NoTypefaces(); }
#endif

    /** The one fallback of the installed typefaces; released when JUCE shuts down. */
    class InstalledSearch final : public juce::DeletedAtShutdown
    {
    public:
        ~InstalledSearch() override { clearSingletonInstance(); }

        const TypefaceFallback::Ptr search { TypefaceFallback::configured() };

        JUCE_DECLARE_SINGLETON (InstalledSearch, false)
    };

    JUCE_IMPLEMENT_SINGLETON (InstalledSearch)
} // namespace

//==============================================================================
TypefaceFallback::Ptr TypefaceFallback::installed()
{
    return InstalledSearch::getInstance()->search;
}

TypefaceFallback::Ptr TypefaceFallback::configured()
{
    return makeFallback (std::nullopt);
}

TypefaceFallback::Ptr TypefaceFallback::ofFamilies (const juce::StringArray& families)
{
    return makeFallback (families);
}

juce::Typeface::Ptr TypefaceFallback::withFallback (juce::Typeface::Ptr typeface, Ptr fallback)
{
    if (typeface == nullptr || fallback == nullptr || isWithFallback (*typeface))
        return typeface;

    auto coverage = coverageOfInstalled (typeface->getName(), typeface->getStyle());
    return new FallbackTypeface (std::move (typeface), std::move (fallback), std::move (coverage));
}

juce::Typeface::Ptr TypefaceFallback::withFallback (const void* fontData, size_t fontDataSize, Ptr fallback)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (fontData, fontDataSize);

    if (typeface == nullptr || fallback == nullptr)
        return typeface;

    return new FallbackTypeface (std::move (typeface), std::move (fallback), coverageOfData (fontData, fontDataSize));
}

bool TypefaceFallback::isWithFallback (const juce::Typeface& typeface)
{
    return dynamic_cast<const FallbackTypeface*> (&typeface) != nullptr;
}
