/*
 * Tests how the processor saves and restores its state as a host chunk, and the UntrustedXml and
 * UntrustedFile checks that the restore relies on. A chunk is a four-byte magic word, a
 * little-endian length, that many bytes of single-line XML, and a closing zero. The tests build
 * chunks with chunkOf and read them back with xmlOf. They then compare parameter values, root
 * properties, saved bytes and the messages the synthesizer emulator receives. PluginState starts
 * each test from a processor whose state differs from the factory sound and whose output is open,
 * so any restore that changes a linked parameter shows up as a message. The UntrustedXml tests
 * check which text is refused before JUCE's parser sees it, and that accepted text parses exactly
 * as JUCE's parser reads it.
 */
#include "support/Fixtures.h"

#include "core/PresetManager.h"
#include "core/UntrustedFile.h"
#include "core/UntrustedXml.h"
#include "support/BinaryAttributes.h"
#include "support/OverlongExponents.h"
#include "support/SpecialFiles.h"

#include <map>

namespace
{
    constexpr juce::uint32 stateMagic = 0x21324356;  // "VC2!" read as a little-endian word

    // The twelve root attributes, in the order the saved XML must list them, ahead of the PARAM
    // children.
    const char* const rootAttributeOrder[] = { "presetName", "PresetNumber", "MOD_SLOT", "MOD_PARAM", "OSC_SLOT",
                                               "OSC_PARAM", "EG_SLOT", "EG_PARAM", "LFO_SLOT", "LFO_PARAM",
                                               "FLT_PARAM", "version" };

    juce::MemoryBlock saveState (MyPluginAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restoreState (MyPluginAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        // Passes the whole block, at its full size, as a host would.
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    /** A chunk framing the bytes as the host stores them; the length word and magic can be forged. */
    juce::MemoryBlock chunkOf (const std::string& bytes, std::optional<juce::uint32> lengthWord = {},
                               juce::uint32 magic = stateMagic, bool closingZero = true)
    {
        // Writes the magic word and the length word, both little-endian through writeInt, then the
        // bytes and an optional zero. By default the length counts only the bytes, not the zero.
        // For example, "x" with a length of 1 and no zero gives 4 + 4 + 1 = 9 bytes.
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) lengthWord.value_or ((juce::uint32) bytes.size()));
        out.write (bytes.data(), bytes.size());

        if (closingZero)
            out.writeByte (0);

        return out.getMemoryBlock();
    }

    juce::MemoryBlock chunkOf (const juce::String& text, std::optional<juce::uint32> lengthWord = {},
                               juce::uint32 magic = stateMagic, bool closingZero = true)
    {
        return chunkOf (text.toStdString(), lengthWord, magic, closingZero);
    }

    juce::MemoryBlock chunkOf (const char* text, std::optional<juce::uint32> lengthWord = {},
                               juce::uint32 magic = stateMagic, bool closingZero = true)
    {
        return chunkOf (std::string (text), lengthWord, magic, closingZero);
    }

    juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
    {
        // Single-line text, matching the format that saved chunks use.
        return chunkOf (xml.toString (juce::XmlElement::TextFormat().singleLine()));
    }

    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& chunk)
    {
        const auto* bytes = static_cast<const char*> (chunk.getData());
        // Skips the eight header bytes and drops the closing zero, leaving size − 9 bytes of text.
        // The chunk must therefore be at least nine bytes long and end in its zero.
        return juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) chunk.getSize() - 9));
    }

    float plainValue (MyPluginAudioProcessor& processor, const juce::String& paramId)
    {
        // The denormalised plain value from the parameter's raw atomic, not its 0..1 form.
        return processor.apvts.getRawParameterValue (paramId)->load();
    }

    /** Sets a plain value as a host or a control would. */
    void setPlainValue (MyPluginAudioProcessor& processor, const juce::String& paramId, float plain)
    {
        auto* parameter = processor.apvts.getParameter (paramId);
        // Converts to 0..1 and goes through setValueNotifyingHost, the same path a host's
        // automation takes, so every listener of the parameter hears of it.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    juce::XmlElement* paramElement (juce::XmlElement& root, const juce::String& paramId)
    {
        // Returns the first child whose id attribute matches, whatever its tag name, or null.
        return root.getChildByAttribute ("id", paramId);
    }

    struct ParamChange
    {
        const char* paramId;
        float plain;
    };

    const TController& rowOf (const juce::String& paramId)
    {
        // Looks up the controller row of a parameter id; callers pass only ids that have a row.
        return *Controllers.find (paramId);
    }
} // namespace

/** A processor whose state differs from the factory sound in a few parameters and properties,
    with its output open to the synthesizer emulator.
*/
class PluginState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The output opens to the emulator's port before anything else, and ASSERT stops the test
        // if it failed, because every message count depends on it.
        processor.midiProcessor->openMidiOutput (synth.getOutputIndex());
        ASSERT_TRUE (processor.midiProcessor->hasOutput());

        // Five parameters and one root property move away from the factory values, so a restore
        // back to them is observable.
        setPlainValue (processor, "FLT_CUTOFF", 777.0f);
        setPlainValue (processor, "KBD_MODE", 3.0f);
        setPlainValue (processor, "LFO_SYNC", 1.0f);
        setPlainValue (processor, "AMP_VOLUME", 100.0f);
        setPlainValue (processor, "LFO_RATE", 400.0f);

        // sl lives to the end of SetUp, so both the property change and clearReceived run under
        // stateLock. clearReceived drops what the writes above sent, so each test counts only its
        // own messages.
        const juce::ScopedLock sl (processor.stateLock);
        processor.apvts.state.setProperty ("MOD_SLOT", 2, nullptr);
        synth.clearReceived();
    }

    /** The messages the emulator received, sorted: a restore sends in no particular order. */
    std::vector<SynthEmulator::Bytes> receivedSorted() const
    {
        auto received = synth.getReceived();
        // Byte vectors compare lexicographically, so two sets of the same messages sort into equal
        // sequences.
        std::sort (received.begin(), received.end());
        return received;
    }

    // Construction follows declaration order: the ports exist before the emulator takes them, and
    // the processor, built last, is destroyed first, before the port it writes to.
    ScopedVirtualPorts ports;
    SynthEmulator synth { ports.get() };
    std::unique_ptr<MyPluginAudioProcessor> owner = std::make_unique<MyPluginAudioProcessor>();
    MyPluginAudioProcessor& processor = *owner;
};

TEST_F (PluginState, ChunkIsMagicLengthOneLineOfXmlAndZero)
{
    const auto chunk = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    const auto size = chunk.getSize();

    // Nine bytes is the smallest possible chunk: magic, length, closing zero and at least one byte
    // of text.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length word counts only the text, that is, the size less the eight header bytes and the
    // zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) size - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // One line, with no CR or LF, and no zero inside the text before the closing one.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_FALSE (text.containsChar (0));
    EXPECT_NE (juce::parseXML (text), nullptr);
}

TEST_F (PluginState, RootHoldsTwelvePropertiesInOrderThenEveryParameter)
{
    // A new processor rather than the fixture's, so the values checked below are the initial ones.
    MyPluginAudioProcessor fresh;
    const auto xml = xmlOf (saveState (fresh));
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "Parameters");
    // ASSERT, so that the index loops below stay within rootAttributeOrder.
    ASSERT_EQ (xml->getNumAttributes(), (int) std::size (rootAttributeOrder));

    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), rootAttributeOrder[i]) << "attribute " << i;

    // The name of the preset loaded at start travels with the state; the rest are the initial values.
    const juce::StringArray expectedValues { "DefaultPreset", "", "3", "0", "0", "0", "1", "67", "85", "93", "72", "1.0.0" };

    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_EQ (xml->getAttributeValue (i), expectedValues[i]) << rootAttributeOrder[i];

    juce::StringArray ids;

    // Every child must be a PARAM with exactly an id and a value, one for each controller row,
    // with no id missing.
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_TRUE (child->hasAttribute ("value"));
        ids.add (child->getStringAttribute ("id"));
    }

    EXPECT_EQ (ids.size(), TControllers::numRows);

    for (const auto& row : Controllers)
        EXPECT_TRUE (ids.contains (row.paramId)) << row.paramId;
}

TEST_F (PluginState, SavedAndRestoredStateChangesNothing)
{
    // A round trip of the processor's own chunk changes nothing: the tree is equivalent, the saved
    // bytes are identical, and nothing is sent because no linked parameter changes.
    const auto saved = saveState (processor);
    const auto before = processor.apvts.state.createCopy();

    restoreState (processor, saved);

    EXPECT_TRUE (processor.apvts.state.isEquivalentTo (before));
    EXPECT_EQ (saveState (processor), saved);
    EXPECT_EQ (plainValue (processor, "FLT_CUTOFF"), 777.0f);
    EXPECT_EQ ((int) processor.apvts.state.getProperty ("MOD_SLOT"), 2);
    EXPECT_EQ (synth.getNumReceived(), 0);
}

TEST_F (PluginState, RestoreSendsOneMessagePerChangedLinkedParameter)
{
    auto xml = xmlOf (saveState (processor));
    const ParamChange changes[] =
    {
        { "FLT_CUTOFF", 12.0f }, { "KBD_MODE", 0.0f }, { "MOD1_SRC", 0.0f }, { "MOD4_DEST", 0.0f },
        { "LFO_SYNC", 0.0f }, { "OSC3_FMDEPTH", 700.0f }, { "EG2_RELEASE", 512.0f },
        // Local: never sent.
        { "AMP_VOLUME", 5.0f }, { "VIBR_RATE", 9.0f },
    };

    std::vector<SynthEmulator::Bytes> expected;

    // Each change is written into the XML. A message is expected only where the new value differs
    // from the current one and messageFor returns bytes for the id, so local and unchanged
    // parameters drop out of the list.
    for (const auto& change : changes)
    {
        paramElement (*xml, change.paramId)->setAttribute ("value", change.plain);

        if (plainValue (processor, change.paramId) != change.plain)
            if (const auto message = SynthEmulator::messageFor (change.paramId, (int) change.plain); ! message.empty())
                expected.push_back (message);
    }

    // MOD1_SRC is at BYPASS already and EG2_RELEASE at 512: unchanged, so not sent.
    ASSERT_EQ (expected.size(), 5u);
    std::sort (expected.begin(), expected.end());

    restoreState (processor, chunkOf (*xml));

    EXPECT_EQ (receivedSorted(), expected);
    EXPECT_EQ (plainValue (processor, "AMP_VOLUME"), 5.0f);
}

TEST_F (PluginState, FreshProcessorTakesEveryValueOfARestoredState)
{
    // Every parameter away from its default, so that nothing passes by accident.
    for (const auto& row : Controllers)
    {
        // The top of the parameter's range: 1023 for a float, 1 for a bool, the last choice index
        // otherwise. A parameter whose default is already that top goes to 0 instead; a bool that
        // defaults to 1, for example, goes to 0.
        const auto top = row.kind == floatKind ? 1023.0f : (row.kind == boolKind ? 1.0f : (float) row.choices.size() - 1.0f);
        setPlainValue (processor, row.paramId, row.defaultValue == top ? 0.0f : top);
    }

    {
        const juce::ScopedLock sl (processor.stateLock);
        // Root properties change as well, so the restore must copy them along with the parameter
        // values.
        processor.apvts.state.setProperty ("PresetNumber", "A12", nullptr);
        processor.apvts.state.setProperty ("version", "0.9.7", nullptr);
    }

    const auto saved = saveState (processor);

    MyPluginAudioProcessor other;
    restoreState (other, saved);

    for (const auto& row : Controllers)
        EXPECT_EQ (plainValue (other, row.paramId), plainValue (processor, row.paramId)) << row.paramId;

    for (const auto* name : rootAttributeOrder)
        EXPECT_EQ (other.apvts.state.getProperty (name).toString(), processor.apvts.state.getProperty (name).toString()) << name;

    // Saving from the other processor gives the same bytes, so nothing was lost or reordered on
    // the way.
    EXPECT_EQ (saveState (other), saved);
}

TEST_F (PluginState, MalformedChunksChangeNothing)
{
    // A chunk whose XML would change FLT_CUTOFF, were it accepted.
    auto changing = xmlOf (saveState (processor));
    paramElement (*changing, "FLT_CUTOFF")->setAttribute ("value", 5.0);
    const auto changingText = changing->toString (juce::XmlElement::TextFormat().singleLine());

    // Takes a copy and shrinks it, leaving a header cut short or only part of it.
    const auto truncated = [] (juce::MemoryBlock block, size_t size)
    {
        block.setSize (size);
        return block;
    };

    // Exactly nine bytes: magic, a length of 1, the single byte x and no closing zero.
    const auto nineBytes = chunkOf ("x", 1u, stateMagic, false);
    ASSERT_EQ (nineBytes.getSize(), 9u);

    // The changing state with markup after its declaration and in its root's start tag.
    const auto declarationEnd = changingText.indexOf ("?>") + 2;
    // Inserts afterDeclaration right after "?>" and inRoot as attributes after "<Parameters ", and
    // leaves the rest of the changing state intact. Were such a chunk accepted, FLT_CUTOFF would
    // become 5.
    const auto crafted = [&] (const juce::String& afterDeclaration, const juce::String& inRoot)
    {
        return chunkOf (changingText.substring (0, declarationEnd) + afterDeclaration
                        + changingText.substring (declarationEnd).replaceFirstOccurrenceOf ("<Parameters ", "<Parameters " + inRoot + " "));
    };
    // 200000 nested b elements placed inside an attribute value, where they become elements only
    // if the parser misreads the quotes.
    const auto deep = juce::String::repeatedString ("<b>", 200000) + juce::String::repeatedString ("</b>", 200000);

    struct Case
    {
        const char* what;
        juce::MemoryBlock chunk;
    };

    // The cases cover the header (short data, other magic words, byte order, a length of 0, the
    // top bit set, −1), text that is not XML or not UTF-8, deep nesting and entity expansion,
    // instructions and references, oversize text, and XML cut short by its end or by the length
    // word.
    const Case cases[] =
    {
        { "no bytes",                  {} },
        { "header only (8 bytes)",     truncated (chunkOf (changingText), 8) },
        { "four bytes",                truncated (chunkOf (changingText), 4) },
        { "another magic word",        chunkOf (changingText, {}, 0x21324357) },
        { "magic in big-endian order", chunkOf (changingText, {}, juce::ByteOrder::swap (stateMagic)) },
        { "length 0",                  chunkOf (changingText, 0u) },
        { "top bit of length set",     chunkOf (changingText, 0x80000000u | (juce::uint32) changingText.getNumBytesAsUTF8()) },
        { "length -1",                 chunkOf (changingText, 0xFFFFFFFFu) },
        { "text that is not XML",      chunkOf ("FLT_CUTOFF=5, not a state") },
        // JUCE's parser stepped past the end of such text.
        { "a lead byte at the end",    chunkOf (changingText.toStdString() + "\xf0", {}, stateMagic, false) },
        { "a lead byte in a value",    chunkOf ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\xf7\"/></Parameters>") },
        { "a stray continuation byte", chunkOf ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\x80\"/></Parameters>") },
        // JUCE's parser recursed once per level until the stack ran out.
        { "elements nested 200000 deep", chunkOf (juce::String::repeatedString ("<a>", 200000)
                                                  + "<PARAM id=\"FLT_CUTOFF\" value=\"5\"/>"
                                                  + juce::String::repeatedString ("</a>", 200000)) },
        // Not well-formed: the state would have saved the second value and restored the first.
        { "an attribute given twice",  chunkOf ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\" value=\"6\"/></Parameters>") },
        // JUCE's parser expanded the entity without end and ended the process on the stack.
        { "a self-referencing entity", crafted ("<!DOCTYPE p [<!ENTITY a \"&&a;\">]>", "x=\"&a;\"") },
        { "entities of entities",      crafted ("<!DOCTYPE p [<!ENTITY a \"aa\"><!ENTITY b \"&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;\">]>", "x=\"&c;\"") },
        { "a type without entities",   crafted ("<!DOCTYPE Parameters>", "") },
        // JUCE's parser loops for ever on an instruction followed by text inside an element.
        { "an instruction in the root", chunkOf (changingText.replace ("/></Parameters>", "/><?pi?>text</Parameters>")) },
        // JUCE's parser steps over the quote after such a reference and reads the rest as markup.
        { "a reference without digits", crafted ("", "x=\"&#x\" y=\">" + deep + "\"") },
        { "an unknown reference",      crafted ("", "x=\"&a\" y=\">;" + deep + "\"") },
        { "larger than any state",     crafted ("", "x=\"" + juce::String::repeatedString ("x", UntrustedXml::maxBytes) + "\"") },
        { "9 bytes, one byte of text", nineBytes },
        { "XML cut short",             chunkOf (changingText.dropLastCharacters (20)) },
        { "length cuts the XML",       chunkOf (changingText, (juce::uint32) changingText.getNumBytesAsUTF8() - 20) },
        { "empty XML element list",    chunkOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") },
    };


    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        const auto before = saveState (processor);
        // A handle to the current tree. ValueTree's == is true only for the same shared object, so
        // a tree replaced by an equal one would still fail the check.
        const auto tree = processor.apvts.state;

        processor.setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());

        EXPECT_TRUE (processor.apvts.state == tree) << "the state was replaced";
        EXPECT_EQ (saveState (processor), before);
        EXPECT_EQ (plainValue (processor, "FLT_CUTOFF"), 777.0f);
        // Nothing is sent, because a refused chunk changes no linked parameter.
        EXPECT_EQ (synth.getNumReceived(), 0);
    }
}

TEST_F (PluginState, OnlyParamChildrenCarryValues)
{
    auto xml = xmlOf (saveState (processor));
    paramElement (*xml, "LFO_RATE")->setAttribute ("value", 300.0);
    // A child that is not a PARAM names LFO_RATE with another value, and one inserted first names
    // FLT_CUTOFF with no value at all.
    auto* other = xml->createNewChildElement ("FOO");
    other->setAttribute ("id", "LFO_RATE");
    other->setAttribute ("value", 100.0);
    auto* early = new juce::XmlElement ("Modulation");
    early->setAttribute ("id", "FLT_CUTOFF");
    xml->insertChildElement (early, 0);

    restoreState (processor, chunkOf (*xml));

    // The other children neither set their parameter nor reset it to its default.
    EXPECT_EQ (plainValue (processor, "LFO_RATE"), 300.0f);
    EXPECT_EQ (plainValue (processor, "FLT_CUTOFF"), 777.0f);

    // They stay in the state, after every "PARAM" child.
    const auto saved = xmlOf (saveState (processor));
    ASSERT_NE (saved->getChildByName ("FOO"), nullptr);
    ASSERT_NE (saved->getChildByName ("Modulation"), nullptr);
    EXPECT_EQ (saved->getChildByName ("FOO")->getDoubleAttribute ("value"), 100.0);
    // One child per row plus the two others. The child at numRows − 1 is still a PARAM, so the
    // other two come after all of them.
    EXPECT_EQ (saved->getNumChildElements(), TControllers::numRows + 2);
    EXPECT_EQ (saved->getChildElement (TControllers::numRows - 1)->getTagName(), "PARAM");

    // The parameter follows its own child: changes and a preset load keep the two in step.
    setPlainValue (processor, "LFO_RATE", 301.0f);
    EXPECT_EQ (paramElement (*xmlOf (saveState (processor)), "LFO_RATE")->getDoubleAttribute ("value"), 301.0);

    // The preset's LFO_RATE, which this test expects to be 570, reaches both the parameter and its
    // child in the saved state.
    processor.presetManager->loadPreset ("DefaultPreset");
    EXPECT_EQ (plainValue (processor, "LFO_RATE"), 570.0f);
    EXPECT_EQ (paramElement (*xmlOf (saveState (processor)), "LFO_RATE")->getDoubleAttribute ("value"), 570.0);

    // Restoring the saved state again changes nothing and sends nothing.
    synth.clearReceived();
    const auto again = saveState (processor);
    restoreState (processor, again);
    EXPECT_EQ (saveState (processor), again);
    EXPECT_EQ (synth.getNumReceived(), 0);
}

TEST_F (PluginState, LengthLargerThanTheDataIsCutToTheData)
{
    auto xml = xmlOf (saveState (processor));
    paramElement (*xml, "FLT_CUTOFF")->setAttribute ("value", 5.0);
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine());
    const auto numBytes = (juce::uint32) text.getNumBytesAsUTF8();

    struct Case
    {
        const char* what;
        juce::MemoryBlock chunk;
    };

    // Each length runs past the bytes after the header. The restore still reads the text up to the
    // end of the data, so FLT_CUTOFF becomes 5. Without a closing zero, numBytes + 1 points one
    // byte past the data.
    const Case cases[] =
    {
        { "length beyond the closing zero",     chunkOf (text, numBytes + 1000) },
        { "largest positive length",            chunkOf (text, 0x7FFFFFFFu) },
        { "no closing zero, length one more",   chunkOf (text, numBytes + 1, stateMagic, false) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Reset before each case, so a case that changed nothing would fail the check below.
        setPlainValue (processor, "FLT_CUTOFF", 777.0f);

        processor.setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());

        EXPECT_EQ (plainValue (processor, "FLT_CUTOFF"), 5.0f);
    }
}

TEST_F (PluginState, RootOfAnotherNameIsAcceptedAsTheState)
{
    // The root is Patch rather than Parameters, with PARAM children for only two parameters.
    const auto chunk = chunkOf ("<Patch><PARAM id=\"FLT_CUTOFF\" value=\"321\"/><PARAM id=\"KBD_MODE\" value=\"1\"/></Patch>");

    restoreState (processor, chunk);

    EXPECT_EQ (plainValue (processor, "FLT_CUTOFF"), 321.0f);
    EXPECT_EQ (plainValue (processor, "KBD_MODE"), 1.0f);

    // Parameters the chunk does not name keep their values and get a child again.
    EXPECT_EQ (plainValue (processor, "LFO_RATE"), 400.0f);
    // numRows children: the two from the chunk plus one rebuilt for each parameter the chunk left
    // out.
    EXPECT_EQ (processor.apvts.state.getNumChildren(), TControllers::numRows);
}

TEST_F (PluginState, ParamWithoutValueTakesTheDefault)
{
    auto xml = xmlOf (saveState (processor));
    // A PARAM without a value sets its parameter to the row's default. LFO_RATE's child still
    // holds 400, so that value stays.
    paramElement (*xml, "FLT_CUTOFF")->removeAttribute ("value");
    paramElement (*xml, "KBD_MODE")->removeAttribute ("value");

    restoreState (processor, chunkOf (*xml));

    EXPECT_EQ (plainValue (processor, "FLT_CUTOFF"), rowOf ("FLT_CUTOFF").defaultValue);
    EXPECT_EQ (plainValue (processor, "KBD_MODE"), rowOf ("KBD_MODE").defaultValue);
    EXPECT_EQ (plainValue (processor, "LFO_RATE"), 400.0f);
}

TEST_F (PluginState, UnknownIdChangesNothingAndStaysInTheTree)
{
    auto xml = xmlOf (saveState (processor));
    // A PARAM for an id no parameter has. It moves nothing, yet it stays in the tree and is saved
    // again with its value.
    auto* stranger = xml->createNewChildElement ("PARAM");
    stranger->setAttribute ("id", "NO_SUCH_PARAM");
    stranger->setAttribute ("value", 12.0);

    restoreState (processor, chunkOf (*xml));

    EXPECT_TRUE (processor.apvts.state.getChildWithProperty ("id", "NO_SUCH_PARAM").isValid());
    EXPECT_EQ (plainValue (processor, "FLT_CUTOFF"), 777.0f);

    const auto saved = xmlOf (saveState (processor));
    ASSERT_NE (paramElement (*saved, "NO_SUCH_PARAM"), nullptr);
    EXPECT_EQ (paramElement (*saved, "NO_SUCH_PARAM")->getDoubleAttribute ("value"), 12.0);
}

TEST_F (PluginState, ParameterWithoutAChildKeepsItsValueAndGetsAChild)
{
    auto xml = xmlOf (saveState (processor));
    // LFO_RATE loses its child while FLT_CUTOFF's child changes, so the restore must handle a
    // missing child and a present one in the same chunk.
    xml->removeChildElement (paramElement (*xml, "LFO_RATE"), true);
    paramElement (*xml, "FLT_CUTOFF")->setAttribute ("value", 10.0);

    restoreState (processor, chunkOf (*xml));

    EXPECT_EQ (plainValue (processor, "LFO_RATE"), 400.0f);
    EXPECT_EQ (plainValue (processor, "FLT_CUTOFF"), 10.0f);

    const auto saved = xmlOf (saveState (processor));
    ASSERT_NE (paramElement (*saved, "LFO_RATE"), nullptr);
    EXPECT_EQ (paramElement (*saved, "LFO_RATE")->getDoubleAttribute ("value"), 400.0);

    // The parameter is bound to the new child: later changes reach it.
    setPlainValue (processor, "LFO_RATE", 401.0f);
    EXPECT_EQ (paramElement (*xmlOf (saveState (processor)), "LFO_RATE")->getDoubleAttribute ("value"), 401.0);
}

TEST_F (PluginState, ParameterNamedTwiceTakesItsLastChildAlone)
{
    auto xml = xmlOf (saveState (processor));
    auto* early = new juce::XmlElement ("PARAM");
    early->setAttribute ("id", "FLT_CUTOFF");
    early->setAttribute ("value", 11.0);
    // FLT_CUTOFF now has three children: one inserted first with 11, the original set to 11, and
    // one appended last with 22.
    xml->insertChildElement (early, 0);
    paramElement (*xml, "FLT_CUTOFF")->setAttribute ("value", 11.0);
    auto* late = xml->createNewChildElement ("PARAM");
    late->setAttribute ("id", "FLT_CUTOFF");
    late->setAttribute ("value", 22.0);

    restoreState (processor, chunkOf (*xml));

    // The last child wins, and it is the only one left.
    EXPECT_EQ (plainValue (processor, "FLT_CUTOFF"), 22.0f);
    // The duplicates are dropped, leaving one child per row.
    EXPECT_EQ (processor.apvts.state.getNumChildren(), TControllers::numRows);

    const auto saved = xmlOf (saveState (processor));
    int numChildren = 0;

    for (auto* child : saved->getChildWithTagNameIterator ("PARAM"))
        numChildren += child->getStringAttribute ("id") == "FLT_CUTOFF" ? 1 : 0;

    EXPECT_EQ (numChildren, 1);

    // Restoring the saved state again changes nothing and sends nothing.
    synth.clearReceived();
    restoreState (processor, saveState (processor));
    EXPECT_EQ (synth.getNumReceived(), 0);

    // The parameter stays bound to the child that is left.
    setPlainValue (processor, "FLT_CUTOFF", 33.0f);
    EXPECT_EQ (paramElement (*xmlOf (saveState (processor)), "FLT_CUTOFF")->getDoubleAttribute ("value"), 33.0);
}

TEST_F (PluginState, ValueThatIsNotANumberCountsAsMissingAndOthersAreLimited)
{
    // A value that is not a number counts as missing; values beyond the range are limited to it.
    struct Case
    {
        const char* paramId;
        const char* value;
        float expected;
    };

    const Case cases[] =
    {
        { "FLT_CUTOFF", "nan",   rowOf ("FLT_CUTOFF").defaultValue },
        { "LFO_RATE",   "-nan",  rowOf ("LFO_RATE").defaultValue },
        { "LFO_SYNC",   "NaN",   rowOf ("LFO_SYNC").defaultValue },
        { "KBD_MODE",   "nan",   rowOf ("KBD_MODE").defaultValue },
        { "FLT_CUTOFF", "5000",  1023.0f },
        { "FLT_CUTOFF", "inf",   1023.0f },
        { "FLT_CUTOFF", "-5",    0.0f },
        { "KBD_MODE",   "9",     3.0f },
        { "LFO_SYNC",   "7",     1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.paramId) + " = " + c.value);
        // A known starting value before each case.
        setPlainValue (processor, c.paramId, 1.0f);

        // A chunk holding only this PARAM. For example, KBD_MODE "9" is limited to its last
        // choice, 3, and FLT_CUTOFF "inf" to 1023.
        restoreState (processor, chunkOf (juce::String ("<Parameters><PARAM id=\"") + c.paramId
                                          + "\" value=\"" + c.value + "\"/></Parameters>"));

        EXPECT_EQ (plainValue (processor, c.paramId), c.expected);
        // The normalised value must agree too, so the parameter object and the raw value stay in
        // step.
        EXPECT_EQ (processor.apvts.getParameter (c.paramId)->getValue(),
                   processor.apvts.getParameter (c.paramId)->convertTo0to1 (c.expected));
    }
}

TEST_F (PluginState, OverlongExponentRestoresAsAnExponentOf400Does)
{
    // What a restore from the same values leaves in every parameter, and what it sends.
    const auto restoreWith = [this] (const juce::String& value)
    {
        setPlainValue (processor, "FLT_CUTOFF", 777.0f);
        setPlainValue (processor, "KBD_MODE", 1.0f);
        setPlainValue (processor, "LFO_SYNC", 1.0f);
        synth.clearReceived();

        restoreState (processor, chunkOf (parametersWithValue (value)));

        std::map<juce::String, float> values;

        for (const auto& row : Controllers)
            values[row.paramId] = plainValue (processor, row.paramId);

        return std::make_pair (values, receivedSorted());
    };

    for (const auto& c : overlongExponents)
    {
        SCOPED_TRACE (c.value);
        const auto expected = restoreWith (c.sameAs);
        // Checks that the reference restore took effect; otherwise a match between the two
        // restores would prove nothing.
        ASSERT_NE (expected.first.at ("FLT_CUTOFF"), 777.0f) << "the state was not restored";

        // The overlong spelling must give the same values and the same messages as its sameAs
        // spelling.
        EXPECT_EQ (restoreWith (c.value), expected);

        // The state saved now restores to itself without a message.
        synth.clearReceived();
        const auto saved = saveState (processor);
        restoreState (processor, saved);
        EXPECT_EQ (saveState (processor), saved);
        EXPECT_EQ (synth.getNumReceived(), 0);
    }
}

TEST_F (PluginState, RestoredPropertiesAreExactlyThoseOfTheChunk)
{
    auto xml = xmlOf (saveState (processor));
    // Root attributes are replaced as a set: one removed, two changed, and one added that no save
    // writes on its own.
    xml->removeAttribute ("MOD_SLOT");
    xml->setAttribute ("PresetNumber", "B7");
    xml->setAttribute ("EG_PARAM", "x");
    xml->setAttribute ("extra", "kept");

    restoreState (processor, chunkOf (*xml));

    const auto state = processor.apvts.state;
    // MOD_SLOT, set in SetUp, is gone after the restore and stays out of the next save.
    EXPECT_FALSE (state.hasProperty ("MOD_SLOT"));
    EXPECT_EQ (state.getProperty ("PresetNumber").toString(), "B7");
    EXPECT_EQ (state.getProperty ("EG_PARAM").toString(), "x");
    EXPECT_EQ (state.getProperty ("extra").toString(), "kept");
    EXPECT_FALSE (xmlOf (saveState (processor))->hasAttribute ("MOD_SLOT"));
}

namespace
{
    juce::String nested (const char* tag, int depth)
    {
        // depth opening tags followed by depth closing tags; nested ("b", 2), for example, gives
        // <b><b></b></b>.
        return juce::String::repeatedString (juce::String ("<") + tag + ">", depth)
             + juce::String::repeatedString (juce::String ("</") + tag + ">", depth);
    }

    // Deep enough to end the process on the stack if JUCE's parser ever reached it.
    const auto deep = nested ("b", 200000);
} // namespace

TEST (UntrustedXml, RefusesWhatTheParserWouldExpandRecurseOnLoopOnOrMisread)
{
    // Each text here must be refused. The markup group also holds the empty string, and the list
    // ends with one attribute past maxAttributes and text one attribute longer than maxBytes.
    const juce::String cases[] =
    {
        // Document type and entity declarations: JUCE expands entities recursively.
        "<!DOCTYPE a [<!ENTITY a \"&&a;\">]><Parameters presetName=\"&a;\"/>",
        "<!DOCTYPE a [<!ENTITY a \"&a;&a;\">]><a><PARAM id=\"LFO_RATE\" value=\"&a;\"/></a>",
        "<!DOCTYPE a [<!ENTITY x \"xx\"><!ENTITY y \"&x;&x;&x;&x;\"><!ENTITY z \"&y;&y;&y;&y;\">]><a v=\"&z;\"/>",
        "<?xml version=\"1.0\"?>\n<!doctype a SYSTEM \"/etc/passwd\"><a>&a;</a>",
        "<a><!ENTITY a \"x\"></a>",
        "<!-- <!DOCTYPE a> --><a/>",
        "<a/><!DOCTYPE a>",
        // Nesting beyond the limit, also where a reader that skips quotes or comments would not see it.
        deep,
        "<a>" + nested ("b", UntrustedXml::maxDepth) + "</a>",
        "<a x=\"&#x\" y=\">" + deep + "\"/>",
        "<a x=\"&#1\" y=\">" + deep + "\"/>",
        "<a x=\"&unknown\" y=\">;" + deep + "\"/>",
        "<a <!-- \" --> >" + deep + "\"/>",
        // A processing instruction inside an element: JUCE loops for ever when text follows it.
        "<Parameters><PARAM id=\"X\"/><?pi?>text</Parameters>",
        "<?xml version=\"1.0\"?><Parameters> <?pi?> x</Parameters>",
        "<a><?pi?><b/></a>",
        // References other than the predefined ones and those of characters that exist.
        "<a x=\"&foo;\"/>", "<a>&foo;</a>", "<a x=\"&#0;\"/>", "<a x=\"&#x110000;\"/>", "<a x=\"&#1a;\"/>",
        "<a x=\"&#x;\"/>", "<a x=\"&#0000000000065;\"/>", "<a x=\"&#x000000041;\"/>", "<a x=\"&amp\"/>",
        // Markup that JUCE reads otherwise than XML does.
        "< a/>", "<a/ >", "<a><b></a></b>", "<a x=1/>", "<a x/>", "<a x=\"1\"", "<a>", "<a><!-- </a>",
        "<a><![CDATA[</a>", "<a><!x></a>", "<a>< b/></a>", "text<a/>", "<a\xc3\xa9/>", "",
        // Too many attributes.
        "<a" + [] { juce::String s; for (int i = 0; i <= UntrustedXml::maxAttributes; ++i) s << " a" << i << "=\"\""; return s; }() + "/>",
        // Larger than any state.
        "<a x=\"" + juce::String::repeatedString ("x", UntrustedXml::maxBytes) + "\"/>",
    };

    // Each text is tried three ways, and all three must refuse it: the pre-parse check, parse on a
    // String, and parseUtf8 on its UTF-8 bytes.
    for (const auto& text : cases)
    {
        SCOPED_TRACE (text.substring (0, 120));
        EXPECT_FALSE (UntrustedXml::isSafeForTheParser (text));
        EXPECT_EQ (UntrustedXml::parse (text), nullptr);
        EXPECT_EQ (UntrustedXml::parseUtf8 (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()), nullptr);
    }

    // An attribute twice: the tree built from it would save another value than it was restored with.
    EXPECT_EQ (UntrustedXml::parse ("<a x=\"1\" x=\"2\"/>"), nullptr);
    EXPECT_EQ (UntrustedXml::parse ("<a><b x=\"1\" y=\"\" x=\"2\"/></a>"), nullptr);

    // Bytes that are not UTF-8.
    const char notUtf8[] = "<a x=\"\xff\xfe\"/>";
    // Only parseUtf8 takes raw bytes, so it is the one path that can be handed invalid UTF-8.
    EXPECT_EQ (UntrustedXml::parseUtf8 (notUtf8, (int) strlen (notUtf8)), nullptr);
}

TEST (UntrustedXml, RefusesEveryAttributeThatJucesTreeWouldDecodeAsBinary)
{
    // Each attribute whose name JUCE's tree would decode as binary is refused by both parse paths,
    // while the same text with a plain name is accepted, so the name alone decides.
    for (const auto& c : binaryAttributes())
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (UntrustedXml::parse (c.text), nullptr);
        EXPECT_EQ (UntrustedXml::parseUtf8 (c.text.toRawUTF8(), (int) c.text.getNumBytesAsUTF8()), nullptr);
        EXPECT_NE (UntrustedXml::parse (c.withPlainName()), nullptr);
    }

    // Deeper down, with a count that is right, and with nothing after the prefix.
    EXPECT_EQ (UntrustedXml::parse ("<a><b><c x=\"1\" base64:y=\"3.QUJD\"/></b></a>"), nullptr);
    EXPECT_EQ (UntrustedXml::parse ("<a base64:=\"\"/>"), nullptr);

    // JUCE decodes only the prefix in these letters; other names are text like any other.
    const auto other = UntrustedXml::parse ("<base64:a BASE64:x=\"-1.QUJD\" Base64:y=\"-1.A\" xbase64:z=\"-1.A\" base64=\"-1.A\"/>");
    ASSERT_NE (other, nullptr);
    const auto tree = juce::ValueTree::fromXml (*other);
    // All four attributes become plain string properties of the tree; the prefixed tag name
    // decodes nothing.
    EXPECT_EQ (tree.getNumProperties(), 4);

    for (int i = 0; i < tree.getNumProperties(); ++i)
        EXPECT_TRUE (tree.getProperty (tree.getPropertyName (i)).isString()) << tree.getPropertyName (i).toString();
}

TEST (UntrustedXml, AcceptsWellFormedTextAsTheParserReadsIt)
{
    const juce::String cases[] =
    {
        "<a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Parameters/>",
        "  <?xml version=\"1.0\"?><Parameters><PARAM id=\"X\" value=\"1\"/></Parameters>",
        // Comments holding "<?", and a stylesheet instruction after the declaration.
        "<?xml version=\"1.0\"?><!-- made by <?php ?> --><a><!-- <?x?> --><b/>text<!-- ? --></a>",
        "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"style.xsl\"?>\n<Parameters presetName=\"A\"/>",
        "<a/><?after the element?> anything",
        "<a x=\"/>\"><b y='>'/></a>",
        "<a x='<b><c>'><b/></a>",
        "<a><![CDATA[<b><c><!DOCTYP E>]]></a>",
        "<a x=\"&amp;&lt;&gt;&quot;&apos;&#233;&#xE9;&#x10FFFF;&#1114111;&AMP;\">&amp; t&#10;ext &#x20AC;</a>",
        "<a\n  x = \"1\"\ty='2'\r\n/>",
        "<a.b-c_d:e x.y=\"\"></a.b-c_d:e >",
        "<a>caf\xc3\xa9 \xf0\x9f\x8e\xb9</a>",
        nested ("a", UntrustedXml::maxDepth),
        // JUCE closes every open element at a close tag that the text ends in.
        "<a><b x=\"1\"><c/></b></a",
    };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text.substring (0, 120));
        // Each text must pass the pre-parse check and give the same tree as JUCE's own parser,
        // with the attributes in the same order.
        EXPECT_TRUE (UntrustedXml::isSafeForTheParser (text));

        const auto accepted = UntrustedXml::parse (text);
        const auto reference = juce::parseXML (text);
        ASSERT_NE (accepted, nullptr);
        ASSERT_NE (reference, nullptr);
        EXPECT_TRUE (accepted->isEquivalentTo (reference.get(), false));
    }
}

TEST (UntrustedXml, EveryCharacterTheSystemWritesReadsBack)
{
    // Every character, which JUCE writes as it is or as a reference, in both formats the system uses.
    juce::String everything;

    // Every code point from 1 to 0x7FF, spanning one- and two-byte UTF-8, then the last point of
    // the basic plane and the first and last supplementary ones.
    for (juce::juce_wchar c = 1; c < 0x800; ++c)
        everything += c;

    everything << juce::String::charToString (0xffff) << juce::String::charToString (0x10000) << juce::String::charToString (0x10ffff);

    juce::XmlElement root ("Parameters");
    root.setAttribute ("presetName", everything);
    auto* child = root.createNewChildElement ("PARAM");
    // An id that looks like a document type declaration; it must be escaped on writing and pass
    // the check on reading.
    child->setAttribute ("id", "<!DOCTYPE a>");
    child->setAttribute ("value", 1.5);

    // The default format, with a declaration and line breaks, and the single-line format.
    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
    {
        const auto text = root.toString (format);
        const auto read = UntrustedXml::parse (text);
        ASSERT_NE (read, nullptr);
        EXPECT_TRUE (read->isEquivalentTo (&root, false));
        EXPECT_EQ (read->getStringAttribute ("presetName"), everything);
    }
}

TEST (UntrustedXml, FileLargerThanAnyStateIsNotRead)
{
    const juce::TemporaryFile file;
    // maxBytes x characters plus the surrounding markup put the file over the limit, so it is
    // refused without being parsed. A small file is read, and a missing one gives null.
    ASSERT_TRUE (file.getFile().replaceWithText ("<a x=\"" + juce::String::repeatedString ("x", UntrustedXml::maxBytes) + "\"/>"));
    EXPECT_EQ (UntrustedXml::parseFile (file.getFile()), nullptr);

    ASSERT_TRUE (file.getFile().replaceWithText ("<a x=\"1\"/>"));
    ASSERT_NE (UntrustedXml::parseFile (file.getFile()), nullptr);
    EXPECT_EQ (UntrustedXml::parseFile (file.getFile())->getStringAttribute ("x"), "1");
    EXPECT_EQ (UntrustedXml::parseFile (file.getFile().getSiblingFile ("missing")), nullptr);
}

TEST (UntrustedXml, OnlyARegularFileIsRead)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("kinds-of-file");
    // The folder is removed by the guard however the test ends.
    const juce::ScopeGuard removeIt { [folder] { folder.deleteRecursively(); } };
    ASSERT_TRUE (folder.createDirectory());
    const auto regular = folder.getChildFile ("regular.xml");
    const auto pipe = folder.getChildFile ("pipe.xml");
    ASSERT_TRUE (regular.replaceWithText ("<a x=\"1\"/>"));
    ASSERT_TRUE (SpecialFiles::makePipe (pipe));
    ASSERT_TRUE (regular.createSymbolicLink (folder.getChildFile ("link.xml"), false));
    ASSERT_TRUE (pipe.createSymbolicLink (folder.getChildFile ("pipe-link.xml"), false));
    // Links to a regular file are followed and read. A pipe, a link to a pipe and a link to an
    // endless device are refused.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("zero.xml"), false));

    const std::pair<const char*, bool> cases[] =
    {
        { "regular.xml", true }, { "link.xml", true }, { "pipe.xml", false }, { "pipe-link.xml", false }, { "zero.xml", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.first);
        const auto file = folder.getChildFile (c.first);
        const auto isRead = c.second;
        std::unique_ptr<juce::XmlElement> xml;
        juce::MemoryBlock bytes;
        bool wasRead = false;

        // Fails if the call would wait on the pipe, which opening a pipe for reading does until a
        // writer appears.
        EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn ({ pipe }, [&] { xml = UntrustedXml::parseFile (file); }));
        EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn ({ pipe }, [&] { wasRead = UntrustedFile::read (file, 100, bytes); }));
        EXPECT_EQ (xml != nullptr, isRead);
        EXPECT_EQ (wasRead, isRead);
        EXPECT_EQ (UntrustedFile::isRegularFile (file), isRead);
        // On refusal, bytes is left empty.
        EXPECT_EQ (bytes.toString(), isRead ? "<a x=\"1\"/>" : "");
    }

    // The limit is the largest size read.
    juce::MemoryBlock bytes;
    // The file holds ten bytes: a limit of 10 reads all of them, while a limit of 9 refuses the
    // file and leaves bytes empty.
    EXPECT_TRUE (UntrustedFile::read (regular, 10, bytes));
    EXPECT_EQ (bytes.getSize(), 10u);
    EXPECT_FALSE (UntrustedFile::read (regular, 9, bytes));
    EXPECT_EQ (bytes.getSize(), 0u);
}
