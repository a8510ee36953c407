// The text of the document test projects as the codec writes it. The compact texts are written as
// adjacent raw literals only to keep the lines short; they have no line breaks.
#pragma once

namespace tx {

// Exact bytes, so a change in member order, number format or escaping shows up. The width
// 9007199254740993 is 2^53 + 1, which a double would round to ...992; align holds its negative.
// Whole-number fields have no fraction, while reals keep one, as in 4.0. Object fields follow a
// fixed order, but params are sorted by name: amount before radius. Identifiers count up in
// upper-case hex, so ...0F is followed by ...10. An empty edge or speedCurve is written as [],
// unlike an absent one. In these raw literals \" is two characters, the JSON escape itself.
inline constexpr const char richProjectText[]
    = R"j({"name":"Holiday \"cut\" ü","settings":{"width":9007199254740993,"height":720,"fps":25,)j"
      R"j("background":{"r":0.1,"g":0.2,"b":0.3,"a":1.0}},)j"
      R"j("media":[{"id":"00000000-0000-4000-8000-000000000001",)j"
      R"j("url":"file:///home/u/Videos/beach%20day%20%231.mov","bookmark":"AAH+IGJvb2ttYXJr",)j"
      R"j("name":"beach day #1.mov","duration":12.345,"hasVideo":true,"hasAudio":true,"isImage":false,)j"
      R"j("size":[3840.0,2160.0],"relPath":"../Videos/beach day #1.mov","animated":false}],)j"
      R"j("tracks":[{"id":"00000000-0000-4000-8000-000000000002","kind":"video","name":"Video 3",)j"
      R"j("clips":[],"muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0},)j"
      R"j({"id":"00000000-0000-4000-8000-000000000003","kind":"video","name":"Video 2",)j"
      R"j("clips":[{"id":"00000000-0000-4000-8000-000000000004","name":"odd numbers",)j"
      R"j("start":0.3333333333333333,"inPoint":5e-324,"duration":123456789.12345679,"kind":"title",)j"
      R"j("transform":{"x":{"value":0.0,"keys":[]},"y":{"value":0.0,"keys":[]},"scale":{"value":1.0,)j"
      R"j("keys":[]},"rotation":{"value":0.0,"keys":[]},"opacity":{"value":1.0,"keys":[]}},"effects":[],)j"
      R"j("blend":"normal","key":{"enabled":false,"mode":"chroma","hue":120.0,"tolerance":0.18,)j"
      R"j("softness":0.08,"spill":0.6,"lumaLow":0.1,"lumaHigh":0.3},"mask":{"enabled":false,)j"
      R"j("shape":"rectangle","cx":{"value":0.5,"keys":[]},"cy":{"value":0.5,"keys":[]},)j"
      R"j("w":{"value":0.6,"keys":[]},"h":{"value":0.6,"keys":[]},"feather":30.0,"invert":false,)j"
      R"j("borderColor":{"r":0.1,"g":0.2,"b":0.3,"a":0.4},"edge":[]},"title":{"text":"TITLE",)j"
      R"j("font":"Unbounded","size":120.0,"weight":0.8,"color":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},)j"
      R"j("outline":0.0,"shadow":0.5,"align":-9007199254740993},"volume":{"value":1e-300,"keys":[]},)j"
      R"j("muted":false,"speed":-0.0,"smoothFrom":{"inPoint":1e+21,"speed":1e-07,"speedCurve":[]}}],)j"
      R"j("muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0},)j"
      R"j({"id":"00000000-0000-4000-8000-000000000005","kind":"video","name":"Video 1",)j"
      R"j("clips":[{"id":"00000000-0000-4000-8000-000000000006",)j"
      R"j("mediaID":"00000000-0000-4000-8000-000000000001","name":"beach","start":1.5,"inPoint":0.25,)j"
      R"j("duration":4.0,"kind":"media","transform":{"x":{"value":0.0,"keys":[{"t":0.0,"v":10.0,)j"
      R"j("smooth":true},{"t":2.0,"v":-10.0,"smooth":true}]},"y":{"value":0.0,"keys":[]},)j"
      R"j("scale":{"value":1.0,"keys":[]},"rotation":{"value":0.0,"keys":[]},"opacity":{"value":1.0,)j"
      R"j("keys":[{"t":1.0,"v":0.5,"smooth":false}]}},)j"
      R"j("effects":[{"id":"00000000-0000-4000-8000-000000000007","presetID":"glow.gold-glow",)j"
      R"j("engine":"gauss","params":{"amount":{"value":0.0,"keys":[{"t":0.5,"v":0.75,"smooth":true}]},)j"
      R"j("radius":{"value":3.5,"keys":[]}},"enabled":false,"mix":{"value":0.4,"keys":[]}}],)j"
      R"j("transitionIn":{"presetID":"t.cross-dissolve","engine":"dissolve","duration":0.5,)j"
      R"j("params":{"angle":90.0}},"blend":"softLight","key":{"enabled":true,"mode":"luma","hue":100.0,)j"
      R"j("tolerance":0.2,"softness":0.1,"spill":0.5,"lumaLow":0.05,"lumaHigh":0.4},)j"
      R"j("mask":{"enabled":true,"shape":"ellipse","cx":{"value":0.5,"keys":[]},"cy":{"value":0.5,)j"
      R"j("keys":[]},"w":{"value":0.6,"keys":[]},"h":{"value":0.6,"keys":[]},"feather":30.0,)j"
      R"j("invert":false,"corner":12.0,"border":2.0,"borderColor":{"r":1.0,"g":0.0,"b":0.0,"a":0.5},)j"
      R"j("edge":[0.1,0.2,0.9]},"title":{"text":"TITLE","font":"Unbounded","size":120.0,"weight":0.8,)j"
      R"j("color":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},"outline":0.0,"shadow":0.5,"align":2,)j"
      R"j("background":{"r":0.0,"g":0.0,"b":0.0,"a":0.6}},"solid":{"r":0.5,"g":0.5,"b":0.5,"a":1.0},)j"
      R"j("volume":{"value":1.0,"keys":[{"t":1.0,"v":0.5,"smooth":true}]},"muted":true,"speed":1.5,)j"
      R"j("audioFX":[{"id":"00000000-0000-4000-8000-000000000008","kind":"harmonvale","enabled":true,)j"
      R"j("params":{"mix":0.3},"harmonvale":"HVRB"}],"gainDB":-3.0,"pan":0.25,"fadeIn":0.5,)j"
      R"j("fadeOut":1.0,"linkID":"00000000-0000-4000-8000-000000000009","loopMode":"pingpong",)j"
      R"j("flipX":true,"speedCurve":[{"x":0.0,"s":1.0},{"x":1.0,"s":3.0}],"keepPitch":false,)j"
      R"j("reversedFrom":{"mediaID":"00000000-0000-4000-8000-000000000001","inPoint":2.0,"speed":0.5,)j"
      R"j("speedCurve":[{"x":0.0,"s":2.0}]},"smoothFrom":{"inPoint":1.0,"speed":0.25},"smooth":"flow"}],)j"
      R"j("muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0},)j"
      R"j({"id":"00000000-0000-4000-8000-00000000000A","kind":"audio","name":"Audio 1","clips":[],)j"
      R"j("muted":true,"hidden":true,"locked":true,"solo":true,"volume":0.8,"colorIndex":8,)j"
      R"j("fxHidden":true,"pan":-1.0,"audioFX":[{"id":"00000000-0000-4000-8000-00000000000B",)j"
      R"j("kind":"eq","enabled":true,"params":{}}]},{"id":"00000000-0000-4000-8000-00000000000C",)j"
      R"j("kind":"audio","name":"Audio 2","clips":[],"muted":false,"hidden":false,"locked":false,)j"
      R"j("solo":false,"volume":1.0}],"markers":[{"id":"00000000-0000-4000-8000-00000000000D","t":2.5,)j"
      R"j("name":"drop"}],"masterVolume":0.9,)j"
      R"j("otherSequences":[{"id":"00000000-0000-4000-8000-00000000000E","name":"Sequence 2",)j"
      R"j("tracks":[{"id":"00000000-0000-4000-8000-00000000000F","kind":"video","name":"Video 3",)j"
      R"j("clips":[],"muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0},)j"
      R"j({"id":"00000000-0000-4000-8000-000000000010","kind":"video","name":"Video 2","clips":[],)j"
      R"j("muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0},)j"
      R"j({"id":"00000000-0000-4000-8000-000000000011","kind":"video","name":"Video 1","clips":[],)j"
      R"j("muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0},)j"
      R"j({"id":"00000000-0000-4000-8000-000000000012","kind":"audio","name":"Audio 1","clips":[],)j"
      R"j("muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0},)j"
      R"j({"id":"00000000-0000-4000-8000-000000000013","kind":"audio","name":"Audio 2","clips":[],)j"
      R"j("muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0}],"markers":[],)j"
      R"j("settings":{"width":1920,"height":1080,"fps":30,"background":{"r":0.0,"g":0.0,"b":0.0,)j"
      R"j("a":1.0}}}],"activeSequenceName":"Main cut",)j"
      R"j("activeSequenceID":"00000000-0000-4000-8000-000000000014"})j";

// The counterpart with few optional values: absent ones have no member at all, while empty or zero
// ones are still written, such as "presetID":"" and "duration":0.0. The two clips show the
// difference for one field, since the first has a title without a background and the second has no
// title. The parked sequence at the end has just id, name and an empty track list, with neither
// markers nor settings. The media URL is not a local file; its %20 and its query must stay as they
// are. When editing, keep spaces and line breaks out of the joins, because adjacent literals are
// glued together unchanged.
inline constexpr const char sparseProjectText[]
    = R"j({"name":"Untitled","settings":{"width":1920,"height":1080,"fps":30,"background":{"r":0.0,)j"
      R"j("g":0.0,"b":0.0,"a":1.0}},"media":[{"id":"00000000-0000-4000-8000-000000000001",)j"
      R"j("url":"https://example.org/a%20b/c.mp4?x=1","name":"c.mp4","duration":0.0,"hasVideo":false,)j"
      R"j("hasAudio":false,"isImage":false,"size":[1920.0,1080.0]}],)j"
      R"j("tracks":[{"id":"00000000-0000-4000-8000-000000000002","kind":"video","name":"Video 3",)j"
      R"j("clips":[],"muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0},)j"
      R"j({"id":"00000000-0000-4000-8000-000000000003","kind":"video","name":"Video 2","clips":[],)j"
      R"j("muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0},)j"
      R"j({"id":"00000000-0000-4000-8000-000000000004","kind":"video","name":"Video 1",)j"
      R"j("clips":[{"id":"00000000-0000-4000-8000-000000000005","name":"clip","start":2.5,"inPoint":0.0,)j"
      R"j("duration":2.0,"kind":"color","transform":{"x":{"value":0.0,"keys":[]},"y":{"value":0.0,)j"
      R"j("keys":[]},"scale":{"value":1.0,"keys":[]},"rotation":{"value":0.0,"keys":[]},)j"
      R"j("opacity":{"value":1.0,"keys":[]}},"effects":[{"id":"00000000-0000-4000-8000-000000000006",)j"
      R"j("presetID":"","engine":"","params":{},"enabled":true,"mix":{"value":1.0,"keys":[]}}],)j"
      R"j("blend":"normal","key":{"enabled":false,"mode":"chroma","hue":120.0,"tolerance":0.18,)j"
      R"j("softness":0.08,"spill":0.6,"lumaLow":0.1,"lumaHigh":0.3},"mask":{"enabled":false,)j"
      R"j("shape":"rectangle","cx":{"value":0.5,"keys":[]},"cy":{"value":0.5,"keys":[]},)j"
      R"j("w":{"value":0.6,"keys":[]},"h":{"value":0.6,"keys":[]},"feather":30.0,"invert":false},)j"
      R"j("title":{"text":"TITLE","font":"Unbounded","size":120.0,"weight":0.8,"color":{"r":1.0,"g":1.0,)j"
      R"j("b":1.0,"a":1.0},"outline":0.0,"shadow":0.5,"align":1},"volume":{"value":1.0,"keys":[]},)j"
      R"j("muted":false,"speed":1.0}],"muted":false,"hidden":false,"locked":false,"solo":false,)j"
      R"j("volume":1.0},{"id":"00000000-0000-4000-8000-000000000007","kind":"audio","name":"Audio 1",)j"
      R"j("clips":[{"id":"00000000-0000-4000-8000-000000000008","name":"","start":0.0,"inPoint":0.0,)j"
      R"j("duration":0.0,"kind":"media","transform":{"x":{"value":0.0,"keys":[]},"y":{"value":0.0,)j"
      R"j("keys":[]},"scale":{"value":1.0,"keys":[]},"rotation":{"value":0.0,"keys":[]},)j"
      R"j("opacity":{"value":1.0,"keys":[]}},"effects":[],"blend":"normal","key":{"enabled":false,)j"
      R"j("mode":"chroma","hue":120.0,"tolerance":0.18,"softness":0.08,"spill":0.6,"lumaLow":0.1,)j"
      R"j("lumaHigh":0.3},"mask":{"enabled":false,"shape":"rectangle","cx":{"value":0.5,"keys":[]},)j"
      R"j("cy":{"value":0.5,"keys":[]},"w":{"value":0.6,"keys":[]},"h":{"value":0.6,"keys":[]},)j"
      R"j("feather":30.0,"invert":false},"volume":{"value":1.0,"keys":[]},"muted":false,"speed":1.0}],)j"
      R"j("muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0},)j"
      R"j({"id":"00000000-0000-4000-8000-000000000009","kind":"audio","name":"Audio 2","clips":[],)j"
      R"j("muted":false,"hidden":false,"locked":false,"solo":false,"volume":1.0}],)j"
      R"j("otherSequences":[{"id":"00000000-0000-4000-8000-00000000000A","name":"","tracks":[]}]})j";

// The rich project in the document file layout: members sorted by key, indented.
inline constexpr const char richProjectPrettyText[] = R"j({
  "activeSequenceID": "00000000-0000-4000-8000-000000000014",
  "activeSequenceName": "Main cut",
  "markers": [
    {
      "id": "00000000-0000-4000-8000-00000000000D",
      "name": "drop",
      "t": 2.5
    }
  ],
  "masterVolume": 0.9,
  "media": [
    {
      "animated": false,
      "bookmark": "AAH+IGJvb2ttYXJr",
      "duration": 12.345,
      "hasAudio": true,
      "hasVideo": true,
      "id": "00000000-0000-4000-8000-000000000001",
      "isImage": false,
      "name": "beach day #1.mov",
      "relPath": "../Videos/beach day #1.mov",
      "size": [
        3840.0,
        2160.0
      ],
      "url": "file:///home/u/Videos/beach%20day%20%231.mov"
    }
  ],
  "name": "Holiday \"cut\" ü",
  "otherSequences": [
    {
      "id": "00000000-0000-4000-8000-00000000000E",
      "markers": [],
      "name": "Sequence 2",
      "settings": {
        "background": {
          "a": 1.0,
          "b": 0.0,
          "g": 0.0,
          "r": 0.0
        },
        "fps": 30,
        "height": 1080,
        "width": 1920
      },
      "tracks": [
        {
          "clips": [],
          "hidden": false,
          "id": "00000000-0000-4000-8000-00000000000F",
          "kind": "video",
          "locked": false,
          "muted": false,
          "name": "Video 3",
          "solo": false,
          "volume": 1.0
        },
        {
          "clips": [],
          "hidden": false,
          "id": "00000000-0000-4000-8000-000000000010",
          "kind": "video",
          "locked": false,
          "muted": false,
          "name": "Video 2",
          "solo": false,
          "volume": 1.0
        },
        {
          "clips": [],
          "hidden": false,
          "id": "00000000-0000-4000-8000-000000000011",
          "kind": "video",
          "locked": false,
          "muted": false,
          "name": "Video 1",
          "solo": false,
          "volume": 1.0
        },
        {
          "clips": [],
          "hidden": false,
          "id": "00000000-0000-4000-8000-000000000012",
          "kind": "audio",
          "locked": false,
          "muted": false,
          "name": "Audio 1",
          "solo": false,
          "volume": 1.0
        },
        {
          "clips": [],
          "hidden": false,
          "id": "00000000-0000-4000-8000-000000000013",
          "kind": "audio",
          "locked": false,
          "muted": false,
          "name": "Audio 2",
          "solo": false,
          "volume": 1.0
        }
      ]
    }
  ],
  "settings": {
    "background": {
      "a": 1.0,
      "b": 0.3,
      "g": 0.2,
      "r": 0.1
    },
    "fps": 25,
    "height": 720,
    "width": 9007199254740993
  },
  "tracks": [
    {
      "clips": [],
      "hidden": false,
      "id": "00000000-0000-4000-8000-000000000002",
      "kind": "video",
      "locked": false,
      "muted": false,
      "name": "Video 3",
      "solo": false,
      "volume": 1.0
    },
    {
      "clips": [
        {
          "blend": "normal",
          "duration": 123456789.12345679,
          "effects": [],
          "id": "00000000-0000-4000-8000-000000000004",
          "inPoint": 5e-324,
          "key": {
            "enabled": false,
            "hue": 120.0,
            "lumaHigh": 0.3,
            "lumaLow": 0.1,
            "mode": "chroma",
            "softness": 0.08,
            "spill": 0.6,
            "tolerance": 0.18
          },
          "kind": "title",
          "mask": {
            "borderColor": {
              "a": 0.4,
              "b": 0.3,
              "g": 0.2,
              "r": 0.1
            },
            "cx": {
              "keys": [],
              "value": 0.5
            },
            "cy": {
              "keys": [],
              "value": 0.5
            },
            "edge": [],
            "enabled": false,
            "feather": 30.0,
            "h": {
              "keys": [],
              "value": 0.6
            },
            "invert": false,
            "shape": "rectangle",
            "w": {
              "keys": [],
              "value": 0.6
            }
          },
          "muted": false,
          "name": "odd numbers",
          "smoothFrom": {
            "inPoint": 1e+21,
            "speed": 1e-07,
            "speedCurve": []
          },
          "speed": -0.0,
          "start": 0.3333333333333333,
          "title": {
            "align": -9007199254740993,
            "color": {
              "a": 1.0,
              "b": 1.0,
              "g": 1.0,
              "r": 1.0
            },
            "font": "Unbounded",
            "outline": 0.0,
            "shadow": 0.5,
            "size": 120.0,
            "text": "TITLE",
            "weight": 0.8
          },
          "transform": {
            "opacity": {
              "keys": [],
              "value": 1.0
            },
            "rotation": {
              "keys": [],
              "value": 0.0
            },
            "scale": {
              "keys": [],
              "value": 1.0
            },
            "x": {
              "keys": [],
              "value": 0.0
            },
            "y": {
              "keys": [],
              "value": 0.0
            }
          },
          "volume": {
            "keys": [],
            "value": 1e-300
          }
        }
      ],
      "hidden": false,
      "id": "00000000-0000-4000-8000-000000000003",
      "kind": "video",
      "locked": false,
      "muted": false,
      "name": "Video 2",
      "solo": false,
      "volume": 1.0
    },
    {
      "clips": [
        {
          "audioFX": [
            {
              "enabled": true,
              "harmonvale": "HVRB",
              "id": "00000000-0000-4000-8000-000000000008",
              "kind": "harmonvale",
              "params": {
                "mix": 0.3
              }
            }
          ],
          "blend": "softLight",
          "duration": 4.0,
          "effects": [
            {
              "enabled": false,
              "engine": "gauss",
              "id": "00000000-0000-4000-8000-000000000007",
              "mix": {
                "keys": [],
                "value": 0.4
              },
              "params": {
                "amount": {
                  "keys": [
                    {
                      "smooth": true,
                      "t": 0.5,
                      "v": 0.75
                    }
                  ],
                  "value": 0.0
                },
                "radius": {
                  "keys": [],
                  "value": 3.5
                }
              },
              "presetID": "glow.gold-glow"
            }
          ],
          "fadeIn": 0.5,
          "fadeOut": 1.0,
          "flipX": true,
          "gainDB": -3.0,
          "id": "00000000-0000-4000-8000-000000000006",
          "inPoint": 0.25,
          "keepPitch": false,
          "key": {
            "enabled": true,
            "hue": 100.0,
            "lumaHigh": 0.4,
            "lumaLow": 0.05,
            "mode": "luma",
            "softness": 0.1,
            "spill": 0.5,
            "tolerance": 0.2
          },
          "kind": "media",
          "linkID": "00000000-0000-4000-8000-000000000009",
          "loopMode": "pingpong",
          "mask": {
            "border": 2.0,
            "borderColor": {
              "a": 0.5,
              "b": 0.0,
              "g": 0.0,
              "r": 1.0
            },
            "corner": 12.0,
            "cx": {
              "keys": [],
              "value": 0.5
            },
            "cy": {
              "keys": [],
              "value": 0.5
            },
            "edge": [
              0.1,
              0.2,
              0.9
            ],
            "enabled": true,
            "feather": 30.0,
            "h": {
              "keys": [],
              "value": 0.6
            },
            "invert": false,
            "shape": "ellipse",
            "w": {
              "keys": [],
              "value": 0.6
            }
          },
          "mediaID": "00000000-0000-4000-8000-000000000001",
          "muted": true,
          "name": "beach",
          "pan": 0.25,
          "reversedFrom": {
            "inPoint": 2.0,
            "mediaID": "00000000-0000-4000-8000-000000000001",
            "speed": 0.5,
            "speedCurve": [
              {
                "s": 2.0,
                "x": 0.0
              }
            ]
          },
          "smooth": "flow",
          "smoothFrom": {
            "inPoint": 1.0,
            "speed": 0.25
          },
          "solid": {
            "a": 1.0,
            "b": 0.5,
            "g": 0.5,
            "r": 0.5
          },
          "speed": 1.5,
          "speedCurve": [
            {
              "s": 1.0,
              "x": 0.0
            },
            {
              "s": 3.0,
              "x": 1.0
            }
          ],
          "start": 1.5,
          "title": {
            "align": 2,
            "background": {
              "a": 0.6,
              "b": 0.0,
              "g": 0.0,
              "r": 0.0
            },
            "color": {
              "a": 1.0,
              "b": 1.0,
              "g": 1.0,
              "r": 1.0
            },
            "font": "Unbounded",
            "outline": 0.0,
            "shadow": 0.5,
            "size": 120.0,
            "text": "TITLE",
            "weight": 0.8
          },
          "transform": {
            "opacity": {
              "keys": [
                {
                  "smooth": false,
                  "t": 1.0,
                  "v": 0.5
                }
              ],
              "value": 1.0
            },
            "rotation": {
              "keys": [],
              "value": 0.0
            },
            "scale": {
              "keys": [],
              "value": 1.0
            },
            "x": {
              "keys": [
                {
                  "smooth": true,
                  "t": 0.0,
                  "v": 10.0
                },
                {
                  "smooth": true,
                  "t": 2.0,
                  "v": -10.0
                }
              ],
              "value": 0.0
            },
            "y": {
              "keys": [],
              "value": 0.0
            }
          },
          "transitionIn": {
            "duration": 0.5,
            "engine": "dissolve",
            "params": {
              "angle": 90.0
            },
            "presetID": "t.cross-dissolve"
          },
          "volume": {
            "keys": [
              {
                "smooth": true,
                "t": 1.0,
                "v": 0.5
              }
            ],
            "value": 1.0
          }
        }
      ],
      "hidden": false,
      "id": "00000000-0000-4000-8000-000000000005",
      "kind": "video",
      "locked": false,
      "muted": false,
      "name": "Video 1",
      "solo": false,
      "volume": 1.0
    },
    {
      "audioFX": [
        {
          "enabled": true,
          "id": "00000000-0000-4000-8000-00000000000B",
          "kind": "eq",
          "params": {}
        }
      ],
      "clips": [],
      "colorIndex": 8,
      "fxHidden": true,
      "hidden": true,
      "id": "00000000-0000-4000-8000-00000000000A",
      "kind": "audio",
      "locked": true,
      "muted": true,
      "name": "Audio 1",
      "pan": -1.0,
      "solo": true,
      "volume": 0.8
    },
    {
      "clips": [],
      "hidden": false,
      "id": "00000000-0000-4000-8000-00000000000C",
      "kind": "audio",
      "locked": false,
      "muted": false,
      "name": "Audio 2",
      "solo": false,
      "volume": 1.0
    }
  ]
})j";

} // namespace tx
