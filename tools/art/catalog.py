"""The game's content as the artwork sees it: ids, English names and the looks of every item.

The content tables (Data/*.json) reference the files named here through assets/art_manifest.json; keep ids
stable, since saved games and tables refer to them.
"""


class Cocktail:
    def __init__(self, cid, name, glass, top, bottom, garnish, creamy=False, ice=False, straw=None,
                 layered=False, foam=None):
        self.id, self.name, self.glass = cid, name, glass
        self.top, self.bottom = top, bottom          # liquid colour at the surface and at the bottom
        self.garnish = garnish                       # list of garnish names drawn on the carousel picture
        self.creamy = creamy                         # opaque blended drink instead of a clear one
        self.ice = ice
        self.straw = straw                           # straw colour or None
        self.layered = layered                       # strong two-colour gradient (sunrise style)
        self.foam = foam                             # colour of a foam cap or None


COCKTAILS = [
    Cocktail("mojito", "Mojito", "highball", "#e4f5b0", "#9fd46a", ["mint", "lime_wheel"], ice=True,
             straw="#4caf50"),
    Cocktail("pina_colada", "Pina Colada", "hurricane", "#fff6d6", "#f3d77a", ["pineapple", "cherry", "umbrella"],
             creamy=True),
    Cocktail("blue_lagoon", "Blue Lagoon", "highball", "#6fdcff", "#1c7fd6", ["lemon_wheel", "cherry"], ice=True,
             straw="#ffcf3c"),
    Cocktail("cosmopolitan", "Cosmopolitan", "martini", "#ff8fb1", "#d81b60", ["orange_twist"]),
    Cocktail("margarita", "Margarita", "coupe", "#f3f7a8", "#c3d650", ["lime_wheel", "salt_rim"]),
    Cocktail("strawberry_daiquiri", "Strawberry Daiquiri", "coupe", "#ff8290", "#d7304f", ["strawberry"],
             creamy=True),
    Cocktail("mai_tai", "Mai Tai", "rocks", "#ffc061", "#c2412d", ["pineapple", "mint", "cherry"], ice=True,
             layered=True),
    Cocktail("tequila_sunrise", "Tequila Sunrise", "highball", "#ffd54f", "#e8362f", ["orange_wheel", "cherry"],
             layered=True, straw="#ff6b5a"),
    Cocktail("blue_hawaii", "Blue Hawaii", "hurricane", "#8ef3ea", "#00a0b8", ["pineapple", "umbrella"],
             straw="#ff6fa5"),
    Cocktail("cuba_libre", "Cuba Libre", "highball", "#9a6440", "#4b2616", ["lime_wedge"], ice=True,
             straw="#ff5a5f"),
    Cocktail("bloody_mary", "Bloody Mary", "highball", "#ff6a55", "#b0201c", ["lemon_wheel", "olive_pick"],
             creamy=True, ice=True),
    Cocktail("caipirinha", "Caipirinha", "rocks", "#f1f8cf", "#cbe184", ["lime_wedge"], ice=True),
    Cocktail("mimosa", "Mimosa", "flute", "#ffd98a", "#ff9d1c", ["orange_wheel"]),
    Cocktail("aperol_spritz", "Aperol Spritz", "wine", "#ffab4d", "#f0520c", ["orange_wheel"], ice=True,
             straw="#fff4e0"),
    Cocktail("long_island", "Long Island", "highball", "#dfae6c", "#8d5526", ["lemon_wheel"], ice=True,
             straw="#3ab0ff"),
    Cocktail("sangria", "Sangria", "wine", "#d7336f", "#6e1030", ["orange_wheel", "apple"], ice=True),
    Cocktail("bellini", "Bellini", "flute", "#ffdcbc", "#ffa46d", ["raspberry"], creamy=True),
    Cocktail("grasshopper", "Grasshopper", "martini", "#d3f7c9", "#74c970", ["mint"], creamy=True),
    Cocktail("kiwi_cooler", "Kiwi Cooler", "mason_jar", "#dcf289", "#7db343", ["kiwi", "mint"], ice=True,
             straw="#ff9f2e"),
    Cocktail("watermelon_punch", "Watermelon Punch", "mason_jar", "#ff9aa8", "#e8455f", ["watermelon"],
             ice=True, straw="#4caf50"),
    Cocktail("zombie", "Zombie", "hurricane", "#ffbd5a", "#d6451a", ["mint", "cherry", "lime_wheel"],
             layered=True),
    Cocktail("hurricane", "Hurricane", "hurricane", "#ff9670", "#d12d2d", ["orange_wheel", "cherry"],
             straw="#ffcf3c"),
    Cocktail("pink_lemonade", "Pink Lemonade", "mason_jar", "#ffc9dc", "#f0679a", ["lemon_wheel", "strawberry"],
             ice=True, straw="#ffffff"),
    Cocktail("espresso_martini", "Espresso Martini", "martini", "#8a5636", "#3d2117", ["coffee_beans"],
             creamy=True, foam="#e9c99a"),
    Cocktail("green_apple_fizz", "Green Apple Fizz", "highball", "#e2f79a", "#8cc34a", ["apple"], ice=True,
             straw="#ff5a5f"),
    Cocktail("purple_rain", "Purple Rain", "coupe", "#cfa4ff", "#6b3cb8", ["blueberry", "lemon_wheel"]),
]


class Glass:
    def __init__(self, gid, name):
        self.id, self.name = gid, name


GLASSES = [
    Glass("highball", "Highball"),
    Glass("rocks", "Rocks Glass"),
    Glass("martini", "Martini Glass"),
    Glass("coupe", "Coupe"),
    Glass("hurricane", "Hurricane Glass"),
    Glass("wine", "Wine Glass"),
    Glass("flute", "Champagne Flute"),
    Glass("mason_jar", "Mason Jar"),
]


class Ingredient:
    def __init__(self, iid, name, klass, floaters=1):
        self.id, self.name, self.klass, self.floaters = iid, name, klass, floaters

    def floater_paths(self):
        out = ["Art/Ingredients/%s_floater.png" % self.id]
        for k in range(2, self.floaters + 1):
            out.append("Art/Ingredients/%s_floater_%d.png" % (self.id, k))
        return out


INGREDIENTS = [
    # Ices first: the bar lists ice, straws and canapes on its first line.
    Ingredient("ice_normal", "Ice Cube", "Ice", 2),
    Ingredient("ice_rainbow", "Rainbow Ice", "Ice", 2),
    Ingredient("ice_heart", "Heart Ice", "Ice"),
    Ingredient("ice_star", "Star Ice", "Ice"),
    Ingredient("ice_ball", "Ice Ball", "Ice"),
    Ingredient("lemon", "Lemon", "Regular", 2),
    Ingredient("lime", "Lime", "Regular", 2),
    Ingredient("orange", "Orange", "Regular", 2),
    Ingredient("strawberry", "Strawberry", "Regular", 2),
    Ingredient("cherry", "Cherry", "Regular"),
    Ingredient("pineapple", "Pineapple", "Regular"),
    Ingredient("kiwi", "Kiwi", "Regular"),
    Ingredient("mint", "Mint", "Regular"),
    Ingredient("watermelon", "Watermelon", "Regular"),
    Ingredient("blueberry", "Blueberry", "Regular"),
    Ingredient("raspberry", "Raspberry", "Regular"),
    Ingredient("apple", "Green Apple", "Regular", 2),
    Ingredient("straw_red", "Red Straw", "Straw"),
    Ingredient("straw_blue", "Blue Straw", "Straw"),
    Ingredient("straw_green", "Green Straw", "Straw"),
    Ingredient("straw_pink", "Pink Straw", "Straw"),
    Ingredient("straw_yellow", "Yellow Straw", "Straw"),
    Ingredient("umbrella_pink", "Pink Umbrella", "Canape"),
    Ingredient("umbrella_blue", "Blue Umbrella", "Canape"),
    Ingredient("olive_pick", "Olive Pick", "Canape"),
    Ingredient("hibiscus", "Hibiscus", "Canape"),
    Ingredient("flamingo", "Flamingo Stirrer", "Canape"),
    Ingredient("fruit_skewer", "Fruit Skewer", "Canape"),
]


class Sticker:
    def __init__(self, sid, name, klass):
        self.id, self.name, self.klass = sid, name, klass


_REGULAR = ["heart", "star", "smiley", "sun", "palm", "flamingo", "pineapple", "cat", "crown", "lips",
            "rainbow", "cloud", "lightning", "anchor", "shell", "fish", "wave", "cherries", "music", "sunglasses",
            "cactus", "moon", "flower", "diamond", "ice_cream"]
_GOLDEN = ["gold_star", "gold_crown", "gold_heart", "gold_diamond", "gold_trophy"]

STICKERS = ([Sticker("sticker_" + n, n.replace("_", " ").title(), "Regular") for n in _REGULAR] +
            [Sticker("sticker_" + n, n.replace("_", " ").title(), "Golden") for n in _GOLDEN])


def _snd(sid, path, seconds, loop=False, kind="sound"):
    return {"id": sid, "path": path, "kind": kind, "loop": loop, "seconds": seconds}


# Must match the table in tools/sfx/sfx.cpp; the asset test checks both against the files.
SOUNDS = [
    _snd("pour_in", "Sounds/pour_in.wav", 3.0),
    _snd("pour_out", "Sounds/pour_out.wav", 2.0, loop=True),
    _snd("glass_swinging", "Sounds/glass_swinging.wav", 2.0, loop=True),
    _snd("bubbles", "Sounds/bubbles.wav", 3.0),
    _snd("splash_1", "Sounds/splash_1.wav", 0.6),
    _snd("splash_2", "Sounds/splash_2.wav", 0.7),
    _snd("splash_3", "Sounds/splash_3.wav", 0.5),
    _snd("drop_liquid_1", "Sounds/drop_liquid_1.wav", 0.45),
    _snd("drop_liquid_2", "Sounds/drop_liquid_2.wav", 0.45),
    _snd("ice_glass_1", "Sounds/ice_glass_1.wav", 0.7),
    _snd("ice_glass_2", "Sounds/ice_glass_2.wav", 0.7),
    _snd("ice_glass_3", "Sounds/ice_glass_3.wav", 0.7),
    _snd("fruit_glass", "Sounds/fruit_glass.wav", 0.35),
    _snd("straw_pick", "Sounds/straw_pick.wav", 0.25),
    _snd("click", "Sounds/click.wav", 0.12),
    _snd("item_click", "Sounds/item_click.wav", 0.18),
    _snd("popup_show", "Sounds/popup_show.wav", 0.4),
    _snd("popup_hide", "Sounds/popup_hide.wav", 0.35),
    _snd("bar_close", "Sounds/bar_close.wav", 0.35),
    _snd("coins", "Sounds/coins.wav", 0.8),
    _snd("coins_reward", "Sounds/coins_reward.wav", 1.4),
    _snd("unlock", "Sounds/unlock.wav", 1.0),
    _snd("glass_select", "Sounds/glass_select.wav", 0.9),
    _snd("sticker_select", "Sounds/sticker_select.wav", 0.45),
    _snd("mixer_start", "Sounds/mixer_start.wav", 1.0),
    _snd("mixer_progress", "Sounds/mixer_progress.wav", 3.0),
    _snd("mixer_end", "Sounds/mixer_end.wav", 0.9),
    _snd("shaker_show", "Sounds/shaker_show.wav", 0.5),
    _snd("shaker_hide", "Sounds/shaker_hide.wav", 0.5),
    _snd("shake", "Sounds/shake.wav", 0.6),
    _snd("card_flip_correct", "Sounds/card_flip_correct.wav", 0.45),
    _snd("card_flip_wrong", "Sounds/card_flip_wrong.wav", 0.5),
    _snd("puzzle_place_correct", "Sounds/puzzle_place_correct.wav", 0.4),
    _snd("puzzle_place_wrong", "Sounds/puzzle_place_wrong.wav", 0.3),
    _snd("spin", "Sounds/spin.wav", 1.0, loop=True),
    _snd("win", "Sounds/win.wav", 2.0),
    _snd("lose", "Sounds/lose.wav", 1.6),
    _snd("reward", "Sounds/reward.wav", 1.5),
    _snd("quest_complete", "Sounds/quest_complete.wav", 1.2),
    _snd("ambient_glasses", "Sounds/ambient_glasses.wav", 1.5),
    _snd("ambient_bottle", "Sounds/ambient_bottle.wav", 1.2),
    _snd("ambient_ice_scoop", "Sounds/ambient_ice_scoop.wav", 1.0),
    _snd("ambient_register", "Sounds/ambient_register.wav", 1.4),
    _snd("ambient_murmur", "Sounds/ambient_murmur.wav", 6.0, loop=True),
    _snd("music_start", "Music/start_loop.ogg", 16.0, loop=True, kind="music"),
    _snd("music_select", "Music/select_loop.ogg", 16.0, loop=True, kind="music"),
    _snd("music_play", "Music/play_loop.ogg", 19.2, loop=True, kind="music"),
    _snd("music_minigame", "Music/minigame_loop.ogg", 9.6, loop=True, kind="music"),
]

FONTS = [
    {"id": "latin_regular", "path": "fonts/NotoSans-Regular.ttf", "face_index": 0, "languages": ["en", "ru"]},
    {"id": "latin_bold", "path": "fonts/NotoSans-Bold.ttf", "face_index": 0, "languages": ["en", "ru"]},
    {"id": "japanese_regular", "path": "fonts/NotoSansCJK-Regular.ttc", "face_index": 0, "languages": ["ja"]},
    {"id": "japanese_bold", "path": "fonts/NotoSansCJK-Bold.ttc", "face_index": 0, "languages": ["ja"]},
    {"id": "chinese_regular", "path": "fonts/NotoSansCJK-Regular.ttc", "face_index": 2, "languages": ["zh"]},
    {"id": "chinese_bold", "path": "fonts/NotoSansCJK-Bold.ttc", "face_index": 2, "languages": ["zh"]},
]
