// The second half of the manual: sound effects and deliveries, the creator tools, panels and
// settings, and the reference chapters.
#include "ui/help/manual/help_pages.h"
#include "ui/help/manual/help_text.h"

namespace tx::HelpPages {

using HelpText::ch;
using HelpText::sec;

// Builds six groups of manual chapters as fixed in-memory tables and hands each one out by
// constant reference. Each function follows the same path: sec() joins a heading with its
// paragraphs, ch() joins a key, a title, a symbol name and the sections, and the result is stored
// in a function-local static list. The groups share no state and don't call one another, so they
// can be asked for in any order. Chapters, sections and paragraphs are stored in the order they
// are written here, so moving an entry moves it in the returned list.
const QList<TXChapter>& chapters8()
{
    // Neighbouring string literals with no comma between them are joined by the compiler into one
    // paragraph; a comma starts a new one. The opening Harmonvale text is three literals but one
    // paragraph, because only spaces and line breaks separate them. Each piece that continues
    // carries its own trailing space, as in "delays, ", or the words would run together. Adding a
    // comma in the middle of a sentence still compiles, but splits it into two paragraphs.
    static const QList<TXChapter> chapters {
        ch("hvfx", "Harmonvale effects", "dial.medium",
            {sec("Beginner · What they are",
                 {"Harmonvale is Tavrix's catalogue of 63 audio effects: equalisers, compressors, reverbs, "
                  "delays, "
                  "modulation and repair tools."}),
                sec("Beginner · Put an effect on a track (the mixer)",
                    {"Open the mixer and choose an effect in a channel strip's insert slot; it treats the "
                     "whole "
                     "track."}),
                sec("Beginner · Put an effect on one clip",
                    {"Select an audio clip and choose the effect from its menu or drag it from the "
                     "browser."}),
                sec("Beginner · The effect's panel",
                    {"Each effect opens a floating panel with its knobs, a bypass switch and its presets."}),
                sec("Cantrelle tools",
                    {"Ten vocal tools for voices: de-essing, breath control, warmth, presence and more, each "
                     "tuned "
                     "for speech."}),
                sec("Advanced · How it works",
                    {"The effects run inside the sound engine on 48 kHz stereo audio, after the clip's "
                     "volume and "
                     "before the track's fader. They never block playback."})}),
        ch("orvalle", "Orvalle delivery", "film.stack",
            {sec("ProRes 4444 master",
                 {"Writes the whole movie as a ProRes 4444 file with PCM sound, the best quality for "
                  "archiving or "
                  "handing over."}),
                sec("Audio stems",
                    {"Writes one audio file per track, so a sound editor can mix them again."}),
                sec("PNG image sequence", {"Writes one PNG picture per frame into a folder."}),
                sec("Advanced · What Orvalle will add next",
                    {"Caption files next to the movie and deliveries to several sizes at once are "
                     "planned."})}),
        ch("music", "My music library", "music.note.list",
            {sec("Your music, right in Tavrix",
                 {"The browser's Music tab lists the songs of the folders you add as library folders."}),
                sec("Find, listen, use",
                    {"Type in the search field to find a song, click to listen, and drag it to the timeline "
                     "or add "
                     "it to the media bin."}),
                sec("Your library is safe",
                    {"Library folders are only read, never changed. A folder on a drive that is not "
                     "connected shows "
                     "dimmed until the drive is back."})}),
    };
    // The reference stays valid after the call because the list is static, not an ordinary local;
    // dropping the static keyword would leave callers with a dangling reference. Being const, the
    // list can be read in a range loop without QList detaching and copying its data.
    return chapters;
}

// Returns the four chapters about speech: captions, text to speech, ducking and the voice changer.
// The first string of each chapter is a short lowercase key, and no two chapters in these six
// groups use the same one. Give a new chapter a key of its own, and treat renaming an existing one
// as a change that other code may notice, unlike rewording the title next to it.
const QList<TXChapter>& captionsVoice()
{
    // Step numbers are typed into the text, not generated. The first captions section is one list
    // of four strings, "1. Select…" to "4. Press Create…", which gives four paragraphs even though
    // steps 2 and 3 share a source line. Inserting a step therefore means renumbering the ones
    // after it by hand. Quotation marks that belong to the text, as around the Voice folder, need
    // a backslash or they would end the literal early.
    static const QList<TXChapter> chapters {
        ch("captions", "Auto captions", "captions.bubble",
            {sec("Beginner · Make captions in one go",
                 {"1. Select the clip with the speech, or nothing to caption the whole timeline.",
                     "2. Choose TOOLS › Auto Captions.", "3. Pick the language and a style.",
                     "4. Press Create: the captions appear on a track of their own."}),
                sec("Beginner · Fixing a word", {"Double-click a caption to edit its text."}),
                sec("Beginner · Changing the look of every caption",
                    {"Change the style once in the captions panel and every caption follows."}),
                sec("Beginner · Subtitles for YouTube and others (.srt)",
                    {"Export the captions as an SRT file, or import an SRT file to make captions from it."}),
                sec("Beginner · The first time",
                    {"Speech recognition runs on your computer. The first run loads the language model, "
                     "which takes "
                     "a moment."}),
                sec("Advanced · How it works",
                    {"The speech is recognised word by word with times, then grouped into captions of a "
                     "readable "
                     "length."}),
                sec("Advanced · The lit-up word (karaoke) and pop styles",
                    {"The karaoke style lights up each word as it is spoken; the pop style shows one word at "
                     "a "
                     "time."})}),
        ch("tts", "Text to speech", "text.bubble",
            {sec("Beginner · Make a voice-over from typing",
                 {"1. Choose TOOLS › Text to Speech.", "2. Type or paste the text.",
                     "3. Pick a voice, a speed and a pitch.",
                     "4. Press Create: the voice-over is placed at the playhead."}),
                sec("Beginner · Better voices",
                    {"Install more eSpeak NG voices with your distribution's package manager; they appear in "
                     "the "
                     "list next time."}),
                sec("Advanced · Notes",
                    {"The recordings are kept as WAV files in the \"Voice\" folder inside the support "
                     "folder."})}),
        ch("ducking", "Ducking (music under voices)", "speaker.wave.2.bubble.left",
            {sec("Beginner · Turn the music down when people talk",
                 {"1. Choose TOOLS › Ducking.", "2. Pick the voice track and the music track.",
                     "3. Press Apply: the music dips whenever someone speaks."}),
                sec("Beginner · Adjusting it",
                    {"Set how far the music dips and how quickly it fades down and up."}),
                sec("Advanced · How it works",
                    {"Speech is found in the voice track and volume keyframes are written on the music "
                     "clips, so you "
                     "can adjust them by hand afterwards."})}),
        ch("voicechanger", "Voice changer", "person.wave.2",
            {sec("Beginner · Change a voice",
                 {"Select an audio clip, choose TOOLS › Voice Changer and pick one of the eleven voices."}),
                sec("Beginner · Video clips",
                    {"On a video clip the voice changer treats the clip's own sound."}),
                sec("Advanced · How it works and fine-tuning",
                    {"Each voice is a stack of ordinary audio effects; open them in the clip's effects to "
                     "fine-tune."})}),
    };
    // The list is built when control first reaches its declaration, and later calls skip straight
    // to this return. The language guarantees that if two threads make the first call together,
    // one builds the list and the other waits, so no lock is needed here. If building it threw an
    // exception, the next call would try again from the start.
    return chapters;
}

// Returns the retouch, reframe and blur fill chapters. The collage and cover maker chapters sit in
// lookToolsB(), so a caller that wants all five picture tools has to take both lists; neither
// function includes the other's chapters.
const QList<TXChapter>& lookToolsA()
{
    // The braces carry the structure: the outer pair after the symbol name holds a chapter's
    // sections, and the inner pair in each sec() holds that section's paragraphs, even when there
    // is just one. Headings are unique only within a chapter: both Retouch and Auto Reframe have
    // an "Advanced · How it works", so a heading alone does not identify a section. Counts in the
    // prose are plain text too. Blur Fill says five styles and then names five, so adding one
    // means changing both the word and the list.
    static const QList<TXChapter> chapters {
        ch("retouch", "Retouch", "face.smiling",
            {sec("Beginner · Make faces look their best",
                 {"Select a clip with people and choose TOOLS › Retouch, then pick a look."}),
                sec("Beginner · The looks",
                    {"Looks range from a light smoothing to a warm glow or a crisp finish."}),
                sec("Beginner · Fine-tuning",
                    {"Each look is made of ordinary effects; adjust them in the Inspector."}),
                sec("Advanced · How it works",
                    {"Faces are found in the picture, and smoothing and colour are applied inside the face "
                     "areas "
                     "only."}),
                sec("Advanced · Pro tips", {"Less is more: keep smoothing low on sharp footage."})}),
        ch("autoreframe", "Auto Reframe", "crop",
            {sec("Beginner · Make a vertical version for TikTok, Reels and Shorts",
                 {"Choose TOOLS › Auto Reframe and a shape: vertical 9:16, square or 4:5. A new sequence is "
                  "made "
                  "with every clip reframed."}),
                sec("Beginner · Reframe one clip", {"Select a clip first to reframe only that clip."}),
                sec("Beginner · The options",
                    {"Choose how closely the frame follows the subject and how smoothly it moves."}),
                sec("Advanced · How it works",
                    {"People and faces are followed through the clip, and position keyframes are written so "
                     "the "
                     "subject stays in frame."}),
                sec("Advanced · Pro tips",
                    {"Check fast action by hand; add a keyframe where the frame lags."})}),
        ch("blurfill", "Blur Fill", "rectangle.inset.filled",
            {sec("Beginner · Get rid of the black bars",
                 {"Select a clip that does not fill the frame and choose TOOLS › Blur Fill."}),
                sec("Beginner · Styles",
                    {"Five styles: blur, darker blur, zoomed, mirrored and a solid colour."}),
                sec("Advanced · How it works and tips",
                    {"Blur Fill sits first in the clip's stack, so your other effects change the picture but "
                     "not "
                     "the fill."})}),
    };
    // Since nothing changes the list after it is built, the addresses of its chapters also stay
    // the same between calls. A caller may keep a pointer to one chapter or remember its index.
    // That would no longer hold if the list became mutable and chapters were added or removed
    // while the program runs.
    return chapters;
}

// Returns the collage and cover maker chapters, with six and five sections. Within each, the
// "Beginner" sections come before the "Advanced" ones, an order the other groups also follow
// wherever a chapter has both. The level is simply the first word of the heading text, with no
// separate field passed to sec(), so a new section has to spell the prefix the same way and be
// placed by hand.
const QList<TXChapter>& lookToolsB()
{
    // The text uses characters outside ASCII, such as the middle dot in headings, the › in menu
    // paths and the single-character ellipsis, so the file has to stay saved as UTF-8. "Export All
    // Sizes…." is deliberate: the ellipsis belongs to the button's label and the full stop ends
    // the sentence. The limit of two to six clips in the first collage step is only prose; nothing
    // here reads it from the collage tool, so a change to that limit has to be repeated here.
    static const QList<TXChapter> chapters {
        ch("collage", "Collage & split screen", "square.grid.2x2",
            {sec("Beginner · Show two or more clips at once",
                 {"1. Stack two to six clips on tracks above each other.", "2. Put the playhead over them.",
                     "3. Choose TOOLS › Collage and pick a layout.", "4. Press Make Collage."}),
                sec("Beginner · A photo collage",
                    {"Put photos next to each other on one track and choose Collage: they are stacked for "
                     "you."}),
                sec("Beginner · Changing what shows in a box",
                    {"Select a clip and move or scale it in the Inspector; its box stays in place."}),
                sec("Beginner · The sound", {"Only one clip keeps its sound; the others are muted."}),
                sec("Advanced · How it works",
                    {"A collage sets each clip's transform and mask and adds a background clip, as one "
                     "undoable "
                     "change."}),
                sec("Advanced · Pro tips",
                    {"Quick Collage repeats the last layout and style in one click."})}),
        ch("covermaker", "Cover maker (thumbnails)", "photo.artframe",
            {sec("Beginner · Make a thumbnail in a minute",
                 {"1. Choose TOOLS › Cover Maker.", "2. Pick one of the best frames Tavrix found.",
                     "3. Pick a template and type your title.", "4. Press Export All Sizes…."}),
                sec("Beginner · Other pictures",
                    {"Use the frame under the playhead, or a photo of your own, instead."}),
                sec("Beginner · Making it yours",
                    {"Change the words, the picture treatment, the frame and a sticker."}),
                sec("Advanced · How it works",
                    {"Frames are scored for sharpness, exposure, colour and faces. Each size is laid out "
                     "anew and "
                     "named after the title, never overwriting a file."}),
                sec("Advanced · Pro tips",
                    {"Short titles of two or three words read best on small screens."})}),
    };
    // A caller that needs to alter or extend the chapters should take a copy. QList shares its
    // data implicitly, so the copy is cheap until it is first modified, and that modification then
    // leaves this list untouched.
    return chapters;
}

// Returns the chapters on floating panels, saved presets, workspaces and settings. The digit in
// the function's name is not a chapter count: this group happens to hold four, but chapters3()
// holds eleven and chapters8() three. Nor does it give a position, since the functions don't
// appear in numerical order here.
const QList<TXChapter>& chapters4()
{
    // Some facts here are repeated in other groups and have to be kept in step. Ctrl+, for
    // Settings also appears among the shortcuts in chapters3(), and the text and button size
    // setting is named again in its troubleshooting chapter. The support folder is mentioned for
    // presets and themes here and for voice recordings in captionsVoice(). The twelve finishes and
    // nine theme colours are typed figures, not values read from the settings code.
    static const QList<TXChapter> chapters {
        ch("panels", "Floating panels", "macwindow.on.rectangle",
            {sec("Beginner · What they are",
                 {"Floating panels are small windows for one clip, effect, transition or audio effect, so "
                  "you can "
                  "adjust it while you watch."}),
                sec("Beginner · Opening a panel again",
                    {"Double-click a clip, an effect block or a transition, or press the ⧉ button in the "
                     "Inspector."}),
                sec("Beginner · The buttons on a panel",
                    {"Pin keeps a panel open on top; close puts it away."}),
                sec("Advanced · Notes",
                    {"Each kind of panel remembers where you put it. A panel follows its clip while the clip "
                     "exists. Settings › Panels closes them all or resets their positions."})}),
        ch("mypresets", "My Presets", "square.and.arrow.down.on.square.fill",
            {sec("Beginner · Save a look you made",
                 {"Tune an effect, then choose Save as Preset in its menu and give it a name."}),
                sec("Advanced · Notes",
                    {"Your presets are kept in the \"Presets\" folder inside the support folder."})}),
        ch("studio", "Studio mode, undocking & second monitors", "rectangle.3.group",
            {sec("Beginner · Compact and Studio",
                 {"Compact keeps everything in one window; Studio gives every module its own window."}),
                sec("Beginner · Undocking just one module",
                    {"Press a module's undock key to give it a window of its own; press it again to dock "
                     "it."}),
                sec("Beginner · A second monitor",
                    {"In studio mode the viewer goes to a second screen. The client viewer shows the picture "
                     "full "
                     "screen for your audience."}),
                sec("Beginner · More room for the viewer",
                    {"Hide the adjustments column from the Window menu."}),
                sec("Advanced · Bigger shows more",
                    {"Save your workspaces in Settings › Workspaces, and use Reset Layout to start "
                     "afresh."})}),
        ch("settings", "Settings & themes", "gearshape.fill",
            {sec("Beginner · Opening Settings",
                 {"Choose Tavrix › Settings… (Ctrl+,) or the gear key in the top bar."}),
                sec("Beginner · Appearance",
                    {"Pick one of the twelve interface finishes, the text and button size, and the "
                     "brightness and "
                     "contrast of the panels. Changes apply straight away."}),
                sec("Beginner · Theme Maker: design your own",
                    {"Choose nine colours and light or dark, watch the live preview, and press Save Theme. "
                     "Your "
                     "theme joins the list in Appearance."}),
                sec("Advanced · Notes",
                    {"Themes are kept in themes.json in the support folder. Export a theme as a .txtheme "
                     "file to "
                     "share it, and import one with Import Theme…."})}),
    };
    // The list is destroyed at normal program exit, with statics going in the reverse order of
    // their construction. Code that runs later than that, such as the destructor of a static
    // object built before the first call to this function, must not use the reference any more.
    return chapters;
}

// Returns the largest group, eleven chapters that run from working topics such as keyframes and
// exporting to look-up material: shortcuts, troubleshooting, the glossary and the licences. The
// "about" chapter is last, so a new chapter appended at the end would follow the licence text; put
// it earlier if that text should keep closing the list.
const QList<TXChapter>& chapters3()
{
    // Shortcut and glossary entries are single strings with a colon between the term and its
    // meaning, one paragraph each. In "Ctrl+,: settings" the comma is part of the key, not a
    // separator. The last string under "Project & view" is a plain sentence, so not every entry
    // there has the key-and-action form. Several shortcuts are written twice: Ctrl+Z and
    // Shift+Ctrl+Z also appear in the history chapter and Ctrl+S in the saving chapter, while
    // Ctrl+Y is mentioned only under history. Changing a key binding means searching all of these
    // texts.
    static const QList<TXChapter> chapters {
        ch("keyframes", "Animation (keyframes)", "diamond.fill",
            {sec("Beginner · Make anything move",
                 {"1. Select a clip and move the playhead to where the movement starts.",
                     "2. Press the diamond next to a setting in the Inspector to add a keyframe.",
                     "3. Move the playhead on and change the setting: a second keyframe is added.",
                     "4. Play: the setting moves smoothly between the keyframes."}),
                sec("Advanced · Keyframes and cuts",
                    {"When a clip is cut, each part keeps the keyframes of its time, so the movement carries "
                     "on "
                     "across the cut."})}),
        ch("greenscreen", "Green screen", "person.crop.rectangle.stack",
            {sec("Beginner · Replace a background in one step",
                 {"1. Put the new background on a track below the green-screen clip.",
                     "2. Drag the Chroma Key effect onto the green-screen clip.",
                     "3. Adjust the strength until the green is gone."}),
                sec("Advanced · Tips for clean keys",
                    {"Light the green evenly and keep people away from it. Raise the edge softness a little "
                     "to hide "
                     "fringes."})}),
        ch("compositing", "Compositing", "square.stack.3d.up.fill",
            {sec("Beginner · Layers",
                 {"Clips on higher tracks cover those below. Scale a clip down in the Inspector for "
                  "picture-in-picture."}),
                sec("Advanced · Blend modes and masks",
                    {"A blend mode mixes a clip with the layers below; a mask shows only part of it."})}),
        ch("titles", "Titles", "textformat",
            {sec("Beginner · Words on screen",
                {"Choose Timeline › Add Title and a template. Select the title to change its words, font, "
                 "size and "
                 "colour in the Inspector."})}),
        ch("history", "Undo & History", "clock.arrow.circlepath",
            {sec("Beginner · Undo anything", {"Ctrl+Z undoes the last change; Shift+Ctrl+Z redoes it."}),
                sec("Beginner · The History list",
                    {"Edit › History… (Ctrl+Y) lists every change; click one to go back to it."}),
                sec("Advanced · Notes",
                    {"The history keeps the last 200 changes and starts afresh when a project is opened."})}),
        ch("saving", "Saving, relinking & offline media", "externaldrive.fill",
            {sec("Beginner · Saving",
                 {"Ctrl+S saves the project; a recovery copy is also kept automatically every few seconds."}),
                sec("Beginner · When files have moved: OFFLINE and Relink",
                    {"Clips whose files cannot be found show OFFLINE. Choose Relink in the media bin and "
                     "point to "
                     "the file's new place; other missing files in the same folder are found too."}),
                sec("Advanced · How Tavrix finds files",
                    {"A media file is found by its full path, then by its path relative to the project file, "
                     "then "
                     "by its name in the folders you relinked before."})}),
        ch("export", "Exporting", "square.and.arrow.up",
            {sec("Beginner · Making the final movie",
                 {"Choose File › Export Movie and a format: H.264 in MP4 for sharing, HEVC in MOV for "
                  "smaller files, "
                  "ProRes for editing elsewhere, or sound only as M4A. The frame size is the project's."}),
                sec("Advanced · Quality and speed",
                    {"Exports render every frame at full quality. Where your graphics card offers a hardware "
                     "encoder for H.264 or HEVC, it is used for speed."})}),
        ch("keys", "Keyboard shortcuts", "keyboard",
            {sec("Playback & moving around",
                 {"Space: play or pause", "Left / Right: one frame back or on",
                     "Shift+Left / Shift+Right: one second", "Home / End: start or end of the project",
                     "Up / Down: previous or next edit point", "Ctrl+L: go to a typed timecode"}),
                sec("Editing",
                    {"Ctrl+B: cut all tracks at the playhead", "B: blade tool on or off", "M: add a marker",
                        "Shift+Ctrl+K: cut at all markers", "Ctrl+D: duplicate the clip",
                        "Backspace / Delete: delete the clip", "Shift+Backspace: ripple delete",
                        "Ctrl+Z / Shift+Ctrl+Z: undo or redo",
                        "Escape: switch the blade off and clear the cuts"}),
                sec("Project & view",
                    {"Ctrl+N: new project", "Ctrl+O: open a project",
                        "Ctrl+S / Shift+Ctrl+S: save or save as", "Ctrl+I: import media",
                        "Ctrl+= / Ctrl+-: zoom the timeline in or out",
                        "Shift+Z: fit the project in the timeline", "Ctrl+,: settings", "Ctrl+?: this help",
                        "Most keyboard shortcuts are also shown next to their items in the menus."})}),
        ch("trouble", "Troubleshooting", "wrench.and.screwdriver.fill",
            {sec("Common fixes",
                {"Playback stutters: lower the viewer quality or convert heavy footage to ProRes.",
                    "No sound: check the track's mute and solo switches and your system's output device.",
                    "A clip shows OFFLINE: relink it to the file's new place.",
                    "A file will not import: check the reason in the media bin; converting it first often "
                    "helps.",
                    "An export fails: make sure the folder exists and has free space.",
                    "The interface is too small or too large: change Settings › Appearance › Text and button "
                    "size.",
                    "Something else went wrong: copy a problem report from the Help menu and send it to "
                    "us."})}),
        ch("glossary", "Glossary", "character.book.closed.fill",
            {sec("Words used in Tavrix",
                {"Clip: a piece of a media file placed on the timeline.",
                    "Track: a row of the timeline that holds clips.",
                    "Playhead: the line that marks the frame you see.",
                    "Cut: the point where one clip ends and the next begins.",
                    "Transition: a blend across a cut.",
                    "Effect: a filter that changes a clip's picture or sound.",
                    "Keyframe: a value of a setting at one moment; Tavrix moves smoothly between keyframes.",
                    "Marker: a flag on the timeline, for example on a beat.",
                    "Sequence: one timeline of a project.",
                    "Media bin: the list of the project's media files.",
                    "Inspector: the column that adjusts whatever is selected.",
                    "Timecode: a time written as hours, minutes, seconds and frames.",
                    "Render: to compute the finished frames of a movie.",
                    "Export: to write the finished movie to a file."})}),
        ch("about", "About & licences", "info.circle.fill",
            {sec("Tavrix by Kalmora",
                 {"Tavrix is a video editor for Linux made by Kalmora (KLMR).",
                     "Copyright © Kalmora. Free software under the GNU GPL, version 3 or later."}),
                sec("FFmpeg (built-in converter)",
                    {"The converter uses the ffmpeg program, built from FFmpeg under the LGPL 2.1 or later.",
                        "FFmpeg is a trademark of Fabrice Bellard, originator of the FFmpeg project.",
                        "The build settings of your ffmpeg program are shown by \"ffmpeg -buildconf\"; the "
                        "licence "
                        "text is in /usr/share/doc/ffmpeg/copyright on Debian."})}),
    };
    // Because the list is built once per run, its wording is fixed from the first call onwards.
    // The strings are passed as plain literals with no translation call around them here, and a
    // language switched while the program runs would not rebuild the list. Text that has to follow
    // a setting would need a different way of being stored.
    return chapters;
}

} // namespace tx::HelpPages
