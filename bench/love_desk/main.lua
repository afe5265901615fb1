-- LOVE's side of bench/compare_desk.sh: the primitive mix of one frame of
-- Corvellan's desk (build/bench/desk_bench prints it) drawn every frame in a
-- 1280 x 720 window with no pacing, the kinds interleaved evenly in one
-- sequence as the desk's panels interleave them (each change between
-- shapes and text may end a batch), timed over FRAMES frames after 10
-- unmeasured ones.
--
--     SDL_VIDEODRIVER=offscreen love bench/love_desk FRAMES RECT_FILL RECT_LINE LINES TEXTS GLYPHS
--         [TEXT_PX [SPRITES [OTHER [RECT_W RECT_H [LINE_LENGTH]]]]]
--     (the filled rectangles RECT_W x RECT_H, the outlines 48 x 20, lines
--     LINE_LENGTH long, texts of GLYPHS / TEXTS characters in a TEXT_PX font,
--     sprites a 16 x 16 image, other shapes discs of radius 8)
--     With CANVAS_W and CANVAS_H after LINE_LENGTH, the mix is drawn into a
--     canvas of that size at the canvas's scale (as the desk draws into its
--     application surface of the room's size), and the canvas is drawn
--     scaled onto the window.
--     prints: love_desk canvas=<0 or 1> frames=<n> fps=<frames per second> frame_ms=<mean ms a frame>

local WIDTH, HEIGHT = 1280, 720
local WARM_UP = 10
local OUTLINE_W, OUTLINE_H = 48, 20
local RECT_W, RECT_H = 48, 20
local LINE_LENGTH = 40

local frames = 200
local sequence = {}  -- kinds in drawing order: "f" "r" "l" "t" "s" "o"
local xs, ys, colours, texts = {}, {}, {}, {}
local font, image, canvas
local scale = 1  -- canvas pixels a window pixel
local frame = 0
local start

-- The minimal standard generator, exact in doubles.
local seed = 12345
local function random(below)
    seed = (seed * 16807) % 2147483647
    return seed % below
end

-- Each kind's items spread evenly over the sequence: item i of a kind with
-- n items sits at (i - 0.5) / n.
local function interleave(counts)
    local keyed = {}
    for kind, n in pairs(counts) do
        for i = 1, n do keyed[#keyed + 1] = {(i - 0.5) / n, kind} end
    end
    table.sort(keyed, function(a, b)
        if a[1] ~= b[1] then return a[1] < b[1] end
        return a[2] < b[2]
    end)
    for i, entry in ipairs(keyed) do sequence[i] = entry[2] end
end

function love.load(arg)
    frames = tonumber(arg[1]) or frames
    local counts = {
        f = tonumber(arg[2]) or 0,
        r = tonumber(arg[3]) or 0,
        l = tonumber(arg[4]) or 0,
        t = tonumber(arg[5]) or 0,
        s = tonumber(arg[8]) or 0,
        o = tonumber(arg[9]) or 0,
    }
    RECT_W = math.min(tonumber(arg[10]) or RECT_W, WIDTH)
    RECT_H = math.min(tonumber(arg[11]) or RECT_H, HEIGHT)
    LINE_LENGTH = tonumber(arg[12]) or LINE_LENGTH
    local glyphs = tonumber(arg[6]) or 0
    local textPx = tonumber(arg[7]) or 12
    local canvasW, canvasH = tonumber(arg[13]), tonumber(arg[14])
    if canvasW and canvasH then
        canvas = love.graphics.newCanvas(canvasW, canvasH)
        scale = canvasW / WIDTH
    end
    font = love.graphics.newFont(math.max(1, math.floor(textPx * scale + 0.5)))
    love.graphics.setFont(font)
    local data = love.image.newImageData(16, 16)
    data:mapPixel(function(x, y) return x / 15, y / 15, 0.5, 1 end)
    image = love.graphics.newImage(data)
    interleave(counts)
    -- Texts of the desk's mean length, hex bytes and words alike.
    local length = counts.t > 0 and math.max(1, math.floor(glyphs / counts.t + 0.5)) or 1
    local alphabet = "0123456789ABCDEFabcdefghijklmnopqrstuvwxyz"
    for i = 1, #sequence do
        local w = sequence[i] == "f" and RECT_W or OUTLINE_W
        local h = sequence[i] == "f" and RECT_H or OUTLINE_H
        xs[i] = random(math.max(1, WIDTH - w))
        ys[i] = random(math.max(1, HEIGHT - h))
        colours[i] = {random(256) / 255, random(256) / 255, random(256) / 255}
        if sequence[i] == "t" then
            local chars = {}
            for c = 1, length do
                local k = random(#alphabet) + 1
                chars[c] = alphabet:sub(k, k)
            end
            texts[i] = table.concat(chars)
        end
    end
end

function love.draw()
    local g = love.graphics
    if canvas then
        g.setCanvas(canvas)
        g.clear(0, 0, 0, 1)
        g.push()
        g.scale(scale, scale)
        g.setLineWidth(1 / scale)
    end
    local textScale = 1 / scale
    for i = 1, #sequence do
        local kind, x, y = sequence[i], xs[i], ys[i]
        g.setColor(colours[i])
        if kind == "f" then
            g.rectangle("fill", x, y, RECT_W, RECT_H)
        elseif kind == "r" then
            g.rectangle("line", x, y, OUTLINE_W, OUTLINE_H)
        elseif kind == "l" then
            g.line(x, y, x + LINE_LENGTH * 0.8, y + LINE_LENGTH * 0.6)
        elseif kind == "t" then
            g.print(texts[i], x, y, 0, textScale, textScale)
        elseif kind == "s" then
            g.draw(image, x, y)
        else
            g.circle("fill", x, y, 8)
        end
    end
    if canvas then
        g.pop()
        g.setCanvas()
        g.setColor(1, 1, 1, 1)
        g.draw(canvas, 0, 0, 0, 1 / scale, 1 / scale)
    end
end

-- The default loop, less its sleep: frames are not paced.
function love.run()
    love.load(love.arg.parseGameArguments(arg))
    love.timer.step()
    return function()
        love.event.pump()
        for name in love.event.poll() do
            if name == "quit" then return 0 end
        end
        love.timer.step()
        love.graphics.origin()
        love.graphics.clear(0, 0, 0, 1)
        love.draw()
        love.graphics.present()
        frame = frame + 1
        if frame == WARM_UP then
            start = love.timer.getTime()
        elseif frame == WARM_UP + frames then
            local seconds = love.timer.getTime() - start
            io.write(string.format("love_desk canvas=%d frames=%d fps=%.1f frame_ms=%.3f\n", canvas and 1 or 0,
                                   frames, frames / seconds, seconds * 1000 / frames))
            io.flush()
            return 0
        end
    end
end
