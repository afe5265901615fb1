-- The sprite scene of build/bench/sprites and build/bench/glbase drawn with
-- LOVE: N copies of one S x S image (S is 32 unless given; bench/sprite_scene.h
-- makes the same image and places), each moved right by 1 pixel in
-- love.update and drawn with love.graphics.draw, timed over 200 frames after
-- 10 unmeasured ones.
--
--     SDL_VIDEODRIVER=offscreen love bench/love_sprites N [S]
--     prints: love N=<n> size=<s> fps=<frames per second> all_ms=<process CPU
--     milliseconds a frame, driver threads and all>

local WIDTH, HEIGHT = 1024, 720
local SIZE = 32
local FRAMES, WARM_UP = 200, 10

local count = 10000
local image
local xs, ys = {}, {}
local frame = 0
local start, cpuStart

function love.load(arg)
    count = tonumber(arg[1]) or count
    SIZE = tonumber(arg[2]) or SIZE
    local step = math.floor(256 / SIZE)
    local data = love.image.newImageData(SIZE, SIZE)
    data:mapPixel(function(x, y)
        local dx, dy = 2 * x + 1 - SIZE, 2 * y + 1 - SIZE
        if dx * dx + dy * dy > SIZE * SIZE then return 0, 0, 0, 0 end
        return (255 - x * step) / 255, x * step / 255, y * step / 255, 1
    end)
    image = love.graphics.newImage(data)
    image:setFilter("nearest", "nearest")
    -- The minimal standard generator, exact in doubles.
    local seed = 12345
    local function next()
        seed = (seed * 16807) % 2147483647
        return seed
    end
    for i = 1, count do
        xs[i] = next() % (WIDTH - SIZE - FRAMES - WARM_UP)
        ys[i] = next() % (HEIGHT - SIZE)
    end
end

function love.update()
    for i = 1, count do xs[i] = xs[i] + 1 end
end

function love.draw()
    local draw = love.graphics.draw
    for i = 1, count do draw(image, xs[i], ys[i]) end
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
        love.update()
        love.graphics.origin()
        love.graphics.clear(0, 0, 0, 1)
        love.draw()
        if frame + 1 == WARM_UP + FRAMES then
            -- Read the last frame back, so the clock stops once the driver
            -- has finished every frame it was given, as the runner's and the
            -- bare program's clocks do.
            love.graphics.captureScreenshot(function() end)
        end
        love.graphics.present()
        frame = frame + 1
        if frame == WARM_UP then
            start = love.timer.getTime()
            cpuStart = os.clock()
        elseif frame == WARM_UP + FRAMES then
            local seconds = love.timer.getTime() - start
            local cpu = os.clock() - cpuStart
            io.write(string.format("love N=%d size=%d fps=%.1f all_ms=%.2f\n", count, SIZE, FRAMES / seconds,
                                   cpu * 1000 / FRAMES))
            io.flush()
            return 0
        end
    end
end
