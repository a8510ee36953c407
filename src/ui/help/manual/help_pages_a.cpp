// The first half of the manual: getting started, the timeline, sound, sequences and speed.
#include "ui/help/manual/help_pages.h"
#include "ui/help/manual/help_text.h"

namespace tx::HelpPages {

using HelpText::ch;
using HelpText::sec;

// The chapters a newcomer reads first: quick start, news, how it works, importing and camera
// files. The list is built inside the function, so other static objects may call it during their
// own construction without depending on the order in which source files are initialised. If
// building it throws, the static counts as not built and the next call tries again. The header
// notes the number of chapters beside the declaration; that is only a comment, so adding or
// removing a chapter means changing it by hand.
const QList<TXChapter>& chapters1()
{
    // Each entry gives an id, a title, a symbol name and its sections. The help view finds a
    // chapter by its id, so ids must be unique across all the tables. A symbol name IconPainter
    // lacks causes no error; the chapter just appears without a symbol. Neighbouring string
    // literals are joined by the compiler and a comma starts a new paragraph: step 1 of the quick
    // start is three literals but one paragraph. Keep the space at the end of a piece, or two
    // words run together; a forgotten comma silently merges two paragraphs.
    static const QList<TXChapter> chapters {
        ch("start", "Quick start", "bolt.fill",
            {sec("Beginner · Make your first edit in 6 steps",
                 {"1. Import: choose File › Import Media… (Ctrl+I) or drag video, sound and picture files "
                  "from your "
                  "file manager onto the media bin or straight onto the timeline.",
                     "2. Place a clip: drag a clip from the media bin onto a video track of the timeline. "
                     "Sound that "
                     "belongs to the video comes along with it.",
                     "3. Play: press Space to play and pause. The viewer shows the frame under the playhead.",
                     "4. Split: move the playhead to where a shot should end and press Ctrl+B to cut every "
                     "track "
                     "there.",
                     "5. Dress it up: drag a transition from the browser onto a cut, and an effect onto a "
                     "clip. Select "
                     "the clip to adjust the effect in the Inspector.",
                     "6. Export: choose File › Export Movie and pick a format. The export runs in the "
                     "background and "
                     "the finished file is shown in your file manager."}),
                sec("Beginner · The five areas of the screen",
                    {"The top bar holds the project name, the timecode display, the layouts menu and the "
                     "exports "
                     "badge.",
                        "The browser on the left shows your media bin, effects, transitions, titles and "
                        "music.",
                        "The viewer in the middle plays the edit; the Inspector on the right adjusts "
                        "whatever is "
                        "selected.",
                        "The timeline along the bottom holds the tracks with your clips, the playhead and "
                        "the "
                        "TOOLS, AUTO and effect menus."}),
                sec("Advanced · How a project is stored",
                    {"A project file records where each media file lives and every edit decision: clips, "
                     "cuts, "
                     "effects, keyframes and transitions. Your media files themselves are never copied into "
                     "it or "
                     "changed.",
                        "Tavrix saves a recovery copy of the open project every few seconds in its support "
                        "folder "
                        "(~/.local/share/KLMR Tavrix). After a crash you are offered the last copy.",
                        "When media has moved, its clips show OFFLINE until you relink them; see the chapter "
                        "on saving "
                        "and relinking."})}),
        ch("new", "What's new in version 2", "star.fill",
            {sec("Fixes from version 1",
                 {"The playhead no longer jumps after a split, and a split now cuts exactly at the frame you "
                  "see.",
                     "Older camera formats are imported directly instead of failing."}),
                sec("New editing tools",
                    {"A blade tool (B), markers (M) with cutting at all markers, and jumping between edit "
                     "points with "
                     "the up and down arrows.",
                        "FX lanes under video tracks, more tracks, a timeline bar with zoom controls and a "
                        "timecode box "
                        "you can type into.",
                        "An undo History list, effects menus with favourites and recent effects, relinking "
                        "of moved "
                        "media, and rendering on the strongest graphics card the system reports."}),
                sec("Studio workspace",
                    {"Floating edit panels, your own presets, a studio mode with module windows for several "
                     "screens, "
                     "and a settings window with twelve themes and a theme maker."}),
                sec("Sound studio, overlays and speed",
                    {"A sound studio with audio effects and a mixer, overlays and logos, exports in the "
                     "background "
                     "and saved window layouts."}),
                sec("Automatic editing",
                    {"Several sequences in one project, Auto Edit to a song, the AUTO tools and recorded "
                     "actions."}),
                sec("Creator tools (TOOLS menu)",
                    {"Captions, voice-overs, ducking, a voice changer, retouching, reframing, blur fill, "
                     "collages and "
                     "a cover maker, all in the timeline's TOOLS menu."}),
                sec("Speed tools",
                    {"Speed changes, ramps, freeze frames, reverse and smooth slow motion."})}),
        ch("how", "How Tavrix works", "gearshape.2.fill",
            {sec("Beginner · The short version",
                 {"Editing never changes your source files. Tavrix keeps a list of instructions (which part "
                  "of "
                  "which file, where, with which effects) and plays those instructions back.",
                     "Preview and export follow the very same instructions, so what you see in the viewer is "
                     "what "
                     "you get in the exported movie."}),
                sec("Advanced · The parts inside, step by step",
                    {"1. Project: the document of tracks, clips, effects and keyframes.",
                        "2. Timeline builder: turns the project into a playable composition of time ranges.",
                        "3. Frame compositor: decodes the pictures of each layer and stacks them into one "
                        "frame.",
                        "4. Effects: filters run on each clip's picture before it is stacked.",
                        "5. Audio mix: every track is resampled to 48 kHz stereo, passes its effects and is "
                        "summed.",
                        "6. Converter: formats that cannot be edited smoothly are converted once with "
                        "FFmpeg.",
                        "7. Export: the same composition is encoded to a file in the background.",
                        "8. Safety nets: autosave, a recovery copy and an error log you can copy from the "
                        "Help "
                        "menu."})}),
        ch("import", "Importing media & file formats", "square.and.arrow.down.on.square",
            {sec("Beginner · Getting files in",
                 {"Choose File › Import Media… (Ctrl+I), drag files onto the media bin, or drop them on a "
                  "track at "
                  "the place where they should start.",
                     "You can also open files with Tavrix from your file manager; they are added to the open "
                     "project."}),
                sec("Beginner · Formats that open straight away",
                    {"Video: MP4, MOV, M4V, MKV and WebM with H.264, HEVC, ProRes, VP9 or AV1.",
                        "Sound: WAV, AIFF, MP3, AAC, M4A, FLAC and Ogg. Pictures: PNG, JPEG, TIFF, WebP, GIF "
                        "and "
                        "HEIC."}),
                sec("Beginner · Formats Tavrix converts for you",
                    {"Older or heavy formats (AVI, MPEG-2, MTS, DV, WMV and similar) are converted once to "
                     "ProRes 422 "
                     "so they play smoothly.",
                        "The copies are kept in the \"Converted\" folder inside the support folder, and the "
                        "clip uses "
                        "the copy from then on."}),
                sec("Advanced · About the converter",
                    {"The converter runs the ffmpeg program in the background with a fixed list of arguments "
                     "and "
                     "shows its progress on the media bin row.",
                        "Set the TX_FFMPEG environment variable to use an ffmpeg program of your own "
                        "choice."}),
                sec("When a file can't be imported",
                    {"The media bin shows the reason: the file is missing, it is not a media file, it has no "
                     "picture or sound Tavrix can read, or the conversion failed.",
                        "Copy a problem report from the Help menu if you want to ask for help with a "
                        "file."})}),
        ch("canon", "Canon & camera files", "camera.fill",
            {sec("Beginner · RAW photos (CR2, CR3)",
                 {"Camera RAW photos are developed when they are imported and then behave like any other "
                  "picture."}),
                sec("Beginner · Canon video",
                    {"MP4 and MOV files from the camera open straight away. MTS files from older camcorders "
                     "are "
                     "converted once."}),
                sec("Advanced · Cinema RAW Light and new cameras",
                    {"Cinema RAW Light files cannot be read directly: export them to ProRes in the camera "
                     "maker's "
                     "own software first.",
                        "Photos from a camera newer than the RAW library on your system may not open until "
                        "your "
                        "distribution updates it; shoot JPEG as well in the meantime."})}),
    };
    // Hands out a reference to the one table, so a call after the first costs almost nothing. The
    // reference stays valid until static objects are destroyed at program exit, and a caller may
    // keep it, or pointers to single chapters, for as long as the program runs normally.
    return chapters;
}

// The chapters on everyday timeline work: moving, cutting, transitions, FX lanes, tracks and
// effects. Shortcuts are typed into the sentences and are not read from the program's actions, so
// a changed key has to be changed by hand wherever it is named. Several appear in more than one
// table: Ctrl+B is in the quick start of chapters1() and in the cutting chapter here, and B for
// the blade and M for markers are also in the list of new editing tools.
const QList<TXChapter>& chapters2()
{
    // A level is written at the front of a heading as a word, a space, a middle dot and a space.
    // The page passes the heading through TXManual::split(), shows the tag as a chip and the rest
    // as the heading, so "Beginner · The blade tool" reads "The blade tool" beside its chip. Keep
    // the spelling and the dot the same in new headings. A search marks one place in a paragraph:
    // "press b" marks the first 7 characters of the blade tool's paragraph and leaves the later
    // "Press B or Escape" plain.
    static const QList<TXChapter> chapters {
        ch("timeline", "Timeline basics", "rectangle.split.3x1",
            {sec("Beginner · Moving and trimming clips",
                 {"Drag a clip to move it; drag either end to trim it. Clips snap to edges, markers and the "
                  "playhead "
                  "while snapping is on.",
                     "When you drop a clip onto another, the clip underneath is trimmed to make room."}),
                sec("Beginner · Getting around a long project",
                    {"Scroll sideways with the mouse wheel or touchpad, zoom with Ctrl+= and Ctrl+-, and "
                     "press "
                     "Shift+Z to fit the whole project.",
                        "Home and End jump to the start and the end."}),
                sec("Advanced · Layers and order",
                    {"A track higher up is drawn over the tracks below it. Sound plays from every unmuted "
                     "track.",
                        "A locked track cannot be changed until it is unlocked."})}),
        ch("playhead", "The playhead & precision tools", "line.3.horizontal.decrease",
            {sec("Beginner · Putting the playhead exactly where you want it",
                 {"Drag the playhead or click in the ruler. The left and right arrows move one frame; with "
                  "Shift they "
                  "move one second.",
                     "Up and down jump to the previous and next edit point. Ctrl+L lets you type a "
                     "timecode."}),
                sec("Advanced · Snapping the playhead",
                    {"While snapping is on, a dragged playhead snaps to clip edges and markers close to "
                     "it."})}),
        ch("cutting", "Cutting: split, blade & markers", "scissors",
            {sec("Beginner · Cut first, add transitions after",
                 {"Place the playhead and press Ctrl+B to cut every track there. Delete what you do not "
                  "need, then "
                  "add transitions to the cuts that remain."}),
                sec("Beginner · The blade tool",
                    {"Press B to switch the blade on; every click on a clip cuts it there. Press B or Escape "
                     "to "
                     "switch it off."}),
                sec("Beginner · Cutting to music with markers",
                    {"Play the song and press M on every beat you want a cut on. Then choose Timeline › Cut "
                     "at All "
                     "Markers (Shift+Ctrl+K)."}),
                sec("Advanced · How cuts behave",
                    {"A cut divides a clip into two clips that share the same source. Keyframes are divided "
                     "too, so "
                     "the animation carries on across the cut."})}),
        ch("transitions", "Transitions & edit points", "rectangle.righthalf.inset.filled",
            {sec("Beginner · Adding a transition",
                 {"Drag a transition from the browser onto a cut. Drop another one on it to replace it; "
                  "select it "
                  "and press Delete to remove it."}),
                sec("Beginner · The same transition on many cuts",
                    {"Select several cuts and drop the transition on one of them, or use the transition's "
                     "menu to "
                     "put it on every cut of the track."}),
                sec("Advanced · Length and how it plays",
                    {"A transition overlaps the end of one clip and the start of the next. Drag its edges to "
                     "change "
                     "its length; it cannot be longer than the shorter clip allows."})}),
        ch("fxlane", "FX lanes: see every effect", "sparkles.rectangle.stack",
            {sec("Beginner · What the FX lane shows",
                 {"Under every video track a thin lane shows a block for each effect on each clip."}),
                sec("Beginner · Managing effects from the lane",
                    {"Click a block to select its effect, double-click to open its floating panel, and use "
                     "its menu "
                     "to bypass or remove it."}),
                sec("Advanced · Stacks",
                    {"Effects run from the top of the stack down. The lane shows as many rows as the busiest "
                     "clip "
                     "has effects."})}),
        ch("tracks", "Tracks", "square.3.layers.3d",
            {sec("Beginner · Adding and arranging tracks",
                 {"Add a track with Timeline › Add Video Track (Ctrl+Alt+T) or Add Audio Track (Ctrl+Alt+U). "
                  "Drag a track's header to move it, and double-click its name to rename it."}),
                sec("Beginner · Track switches",
                    {"Each track has switches to show or hide it, mute it, solo it and lock it."}),
                sec("Advanced · Notes",
                    {"Video clips go on video tracks and sound on audio tracks. A project keeps at least one "
                     "track "
                     "of each kind."})}),
        ch("effects", "Effects", "sparkles",
            {sec("Beginner · Adding effects",
                 {"Drag an effect from the browser onto a clip, or pick one from the Effects menu with the "
                  "clip "
                  "selected.",
                     "Effects are sorted into categories; the star keeps your favourites at the top, and "
                     "recent "
                     "effects are listed too."}),
                sec("Beginner · Adjusting and comparing",
                    {"Select the clip and adjust the effect in the Inspector. Switch an effect off with its "
                     "bypass "
                     "button to compare before and after."}),
                sec("Advanced · Building your own looks",
                    {"Stack several effects on one clip and animate their settings with keyframes. Save the "
                     "result "
                     "as a preset to use it again."})}),
    };
    // The table is const and reading it changes nothing, so several threads may use it at once
    // after it is built. A caller that stores the result in a plain variable gets its own QList.
    // Qt shares the contents until one side is written to, so such a copy is cheap and changing it
    // leaves the manual as it was.
    return chapters;
}

// The chapters on sound and the mixer, followed by overlays, background exports and window
// layouts. The numbers in the function names are labels declared in the header; where a function
// stands in this file has no effect on where its chapters appear. Within the table the entries
// keep the order in which they are written, so moving one here changes the order of the returned
// list.
const QList<TXChapter>& chapters5()
{
    // Some facts here are told in chapters1() as well and have to be changed together. The sound
    // engine's order (clip volume and fades, clip effects, track effects, track volume and pan,
    // sum) is given in short as step 5 of "How Tavrix works". The exports badge and the layouts
    // menu in the top bar are also named in the tour of the screen, and the quick start repeats
    // that exports run in the background. The loudness targets, -14 and -16 LUFS, are plain text
    // and follow no setting.
    static const QList<TXChapter> chapters {
        ch("audio", "Audio: the sound studio", "waveform",
            {sec("Beginner · The basics for every clip",
                 {"Select a clip to set its volume and its fade in and fade out in the Inspector."}),
                sec("Beginner · Separate the sound from the video",
                    {"Use the clip's menu to detach its sound onto an audio track, where you can move and "
                     "cut it on "
                     "its own."}),
                sec("Beginner · The volume line",
                    {"Drag the line across an audio clip up or down to change its volume; click it to add a "
                     "point "
                     "and shape the volume over time."}),
                sec("Beginner · Audio effects",
                    {"Drag an audio effect onto a clip or choose one from the clip's menu. Its panel opens "
                     "so you "
                     "can adjust it."}),
                sec("Beginner · Make it loud enough (Normalize)",
                    {"Normalize measures the clip and sets its gain to a loudness target: -14 LUFS suits "
                     "video "
                     "sites, -16 LUFS podcasts."}),
                sec("Beginner · Crossfades between audio clips",
                    {"Put two audio clips next to each other and add a crossfade at the cut to blend them."}),
                sec("Advanced · How the sound engine works",
                    {"Each track is processed in order: the clip's volume and fades, the clip's effects, the "
                     "track's "
                     "effects, then the track volume and pan, and finally the sum of all tracks."})}),
        ch("mixer", "The mixer", "slider.vertical.3",
            {sec("Beginner · Opening it",
                 {"Choose Window › Mixer or the mixer key on the timeline toolbar."}),
                sec("Beginner · A channel for every track",
                    {"Each track has a strip with volume, pan, mute, solo and a meter; the master strip on "
                     "the right "
                     "sets the level of the whole mix."}),
                sec("Advanced · Track effects",
                    {"Insert effects on a channel strip to treat a whole track at once, for example one "
                     "compressor "
                     "for all dialogue."})}),
        ch("overlays", "Animated GIFs, overlays & logos", "photo.stack",
            {sec("Beginner · Animated GIFs and stickers",
                 {"Animated GIF, WebP and APNG files play on the timeline. Choose whether they loop, play "
                  "once or "
                  "hold their last frame."}),
                sec("Beginner · A logo for the whole video",
                    {"Pick a picture and a corner, and Tavrix places it over the whole video on a track of "
                     "its "
                     "own."}),
                sec("Beginner · Stickers & Overlays",
                    {"The browser's stickers shelf lists the pictures in your stickers folder; drag one onto "
                     "a track "
                     "above your video."}),
                sec("Advanced · Clean edges",
                    {"PNG, WebP and ProRes 4444 keep transparent edges clean. GIF has only on-or-off "
                     "transparency, "
                     "so its edges can look jagged."})}),
        ch("exports", "Background exports & speed", "square.and.arrow.up.on.square",
            {sec("Beginner · Keep working while it exports",
                 {"Exports run in a queue in the background. The badge in the top bar shows how many are "
                  "running; "
                  "click it to see their progress or cancel one."}),
                sec("Advanced · Faster on bigger Macs",
                    {"On a computer with more processor cores or graphics cards, frames are rendered in "
                     "parallel and "
                     "exports finish sooner. On Linux the same holds for any machine with many cores."})}),
        ch("layouts", "Layouts: sizing panels & saving your workstation", "rectangle.3.group.fill",
            {sec("Beginner · Resize the panels in the main window",
                 {"Drag the handles between the browser, the viewer, the Inspector and the timeline."}),
                sec("Beginner · Save your workstation and get it back in one click",
                    {"Open the layouts menu in the top bar and save the current layout under a name. Choose "
                     "it again "
                     "later to put every window and panel back."}),
                sec("Advanced · Notes",
                    {"In Settings › Workspaces you choose the layout Tavrix opens with, or let it open the "
                     "way you "
                     "left it."})}),
    };
    // A reference to a const list lets callers loop over the chapters without copying them. They
    // can read any entry but cannot add, remove or reword one, so each caller sees the same text
    // whatever ran before it.
    return chapters;
}

// The chapters on work the program does for the user: several sequences, Auto Edit, the quick AUTO
// tools and recorded actions. Counts are written out in the wording, such as the 12 styles in a
// heading and the three levels of Silence Cut in a paragraph. Nothing here works them out, so
// adding a style or a level means editing the sentence too. The same tools are announced in one
// line under "Automatic editing" in chapters1().
const QList<TXChapter>& chapters6()
{
    // Step numbers are part of the text, as the page draws each paragraph just as it is written; a
    // step put in the middle means renumbering those after it. The first two Auto Edit steps share
    // a line but are two paragraphs. A section with one paragraph still takes a braced list. Only
    // paragraphs carry the search mark, not headings: "silence cut" marks the first 11 characters
    // of the paragraph under Notes, while the section with that heading shows no mark, because its
    // own paragraph does not contain the words.
    static const QList<TXChapter> chapters {
        ch("sequences", "Sequences (several timelines)", "rectangle.stack",
            {sec("Beginner · What a sequence is",
                 {"A sequence is one timeline of the project. A project can hold several, for example a long "
                  "cut "
                  "and a short trailer from the same media."}),
                sec("Beginner · Making, renaming and deleting",
                    {"Use the tabs above the timeline: the plus makes a new sequence, and a tab's menu "
                     "duplicates, "
                     "renames or deletes it."}),
                sec("Advanced · Notes",
                    {"All sequences share the media bin. Undo works per project, across sequences."})}),
        ch("autoedit", "Auto Edit", "wand.and.stars",
            {sec("Beginner · Let Tavrix make the edit",
                 {"1. Import your clips and a song.", "2. Choose AUTO › Auto Edit.",
                     "3. Pick the song, a style and the length.",
                     "4. Press Create: a new sequence is made, cut to the music."}),
                sec("Beginner · The 12 styles",
                    {"Styles range from calm to energetic; each sets how long shots last and which "
                     "transitions are "
                     "used."}),
                sec("Beginner · No song?",
                    {"Without a song Tavrix cuts at a steady pace that suits the style."}),
                sec("Advanced · How it decides",
                    {"The song's beats set where cuts may fall, and scene changes in your clips choose which "
                     "parts "
                     "are used."})}),
        ch("autotools", "Quick AUTO tools", "bolt.badge.automatic",
            {sec("Beginner · Beat Sync", {"Adds markers on the beats of the selected music clip."}),
                sec("Beginner · Scene Detect", {"Cuts the selected clip wherever the picture changes shot."}),
                sec("Beginner · Silence Cut", {"Removes the quiet parts of a talking clip."}),
                sec("Beginner · Auto Enhance and fades",
                    {"Balances exposure and colour of the selected clip, or adds short fades to every "
                     "clip."}),
                sec("Advanced · Notes",
                    {"Silence Cut has three levels: gentle keeps short pauses, normal trims them, and tight "
                     "removes "
                     "almost every pause."})}),
        ch("actions", "Actions (record and replay)", "record.circle",
            {sec("Beginner · Record your own one-click edit",
                 {"Start recording, make the edits you repeat often, and stop. Give the action a name."}),
                sec("Beginner · Playing an action",
                    {"Select a clip and choose the action: its steps are applied as one undoable change."}),
                sec("Beginner · Sharing actions",
                    {"Export an action as a file and import it on another computer."}),
                sec("Advanced · What gets recorded",
                    {"Effects, audio effects, normalising and detaching sound are recorded; moving clips and "
                     "trimming are not."})}),
    };
    // The table is destroyed at program exit. A static object that was fully built before the
    // first call here is destroyed after the table, so its destructor must not read the chapters.
    return chapters;
}

// A table with a single chapter, on changing the speed of a clip. It has the same return type as
// the larger tables, so code that gathers the chapters can treat them all alike, and a second
// chapter could be added without touching the declaration, apart from the count noted beside it.
const QList<TXChapter>& chapters7()
{
    // The chapter's seven sections become seven blocks on the page, each with its own heading and
    // paragraph view. Its subjects are also listed under "Speed tools" in chapters1(), and the
    // ffmpeg program named in the last section is described in the importing chapter there, so a
    // change to either needs a look at both places. The six ramps are a typed number, like the
    // other counts in the manual.
    static const QList<TXChapter> chapters {
        ch("speed", "Speed, ramps, freeze & reverse", "speedometer",
            {sec("Beginner · Speed a clip up or slow it down",
                 {"Select a clip and pick a speed in the Inspector's speed section, or use the clip's "
                  "menu."}),
                sec("Beginner · Speed ramps",
                    {"Choose one of the six ramps, or draw your own curve in the curve editor."}),
                sec("Beginner · Keep the pitch",
                    {"Keep Pitch stops voices from sounding high or low when the speed changes."}),
                sec("Beginner · Freeze Frame",
                    {"Freezes the frame under the playhead for a few seconds, moving the rest of the clip "
                     "on."}),
                sec("Beginner · Reverse", {"Plays the clip backwards; a reversed copy is rendered once."}),
                sec("Beginner · Smooth slow motion",
                    {"Renders new in-between frames so slow motion does not stutter."}),
                sec("Advanced · How speed works",
                    {"A speed change maps the clip's time onto the timeline. Ramps and reverse are rendered "
                     "to a new "
                     "file in the background with the ffmpeg program."})}),
    };
    // Each call returns the same object. As the list is never changed once built, its entries do
    // not move in memory, and a pointer or reference to the chapter stays good between calls.
    return chapters;
}

} // namespace tx::HelpPages
