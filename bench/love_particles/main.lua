-- The particle workload of build/bench/particles run by LOVE's
-- ParticleSystem: N live 8 x 8 white discs, each living 100 frames, moving
-- 0.5 to 2 pixels a frame in any direction and fading from opaque to clear
-- while its colour blends, emitted over the whole 1280 x 720 window at N / 100
-- a frame. Every frame updates the system by 1/60 s (a frame of the runner's
-- 60 steps a second) and draws it; the system is first run 100 frames so N
-- particles of every age are alive, then 200 frames are timed after 10
-- unmeasured ones.
--
--     SDL_VIDEODRIVER=offscreen love bench/love_particles N
--     prints: love_particles N=<n> fps=<frames per second> alive=<particles alive at the end>
--             size=<window width>x<height> all_ms=<process CPU milliseconds a frame>

local WIDTH, HEIGHT = 1280, 720
local SIDE, LIFE = 8, 100
local STEP = 1 / 60
local FRAMES, WARM_UP = 200, 10

local count = 10000
local system
local frame = 0
local start, cpuStart

function love.load(arg)
    count = tonumber(arg[1]) or count
    local data = love.image.newImageData(SIDE, SIDE)
    data:mapPixel(function(x, y)
        local dx, dy = 2 * x + 1 - SIDE, 2 * y + 1 - SIDE
        if dx * dx + dy * dy > SIDE * SIDE then return 0, 0, 0, 0 end
        return 1, 1, 1, 1
    end)
    local image = love.graphics.newImage(data)
    system = love.graphics.newParticleSystem(image, count)
    system:setPosition(WIDTH / 2, HEIGHT / 2)
    system:setEmissionArea("uniform", WIDTH / 2, HEIGHT / 2)
    system:setParticleLifetime(LIFE * STEP, LIFE * STEP)
    system:setEmissionRate(count / LIFE / STEP)
    system:setSpeed(0.5 / STEP, 2 / STEP)
    system:setDirection(0)
    system:setSpread(2 * math.pi)
    -- The runner's colours $FFC040 to $2040FF (blue, green, red) and alpha 1 to 0.
    system:setColors(1, 0xC0 / 255, 0x40 / 255, 1, 0x20 / 255, 0x40 / 255, 1, 0)
    for _ = 1, LIFE do system:update(STEP) end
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
        system:update(STEP)
        love.graphics.origin()
        love.graphics.clear(0, 0, 0, 1)
        love.graphics.draw(system)
        if frame + 1 == WARM_UP + FRAMES then
            -- Read the last frame back, so the clock stops once the driver
            -- has finished every frame it was given, as the runner's does.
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
            local width, height = love.graphics.getDimensions()
            io.write(string.format("love_particles N=%d fps=%.1f alive=%d size=%dx%d all_ms=%.2f\n", count,
                                   FRAMES / seconds, system:getCount(), width, height, cpu * 1000 / FRAMES))
            io.flush()
            return 0
        end
    end
end
