-- LOVE's side of bench/compare_startup.sh: start, clear and show one frame
-- in an empty window, and quit.
--
--     SDL_VIDEODRIVER=offscreen love bench/love_startup

function love.run()
    if love.load then love.load(love.arg.parseGameArguments(arg), arg) end
    return function()
        love.event.pump()
        love.graphics.origin()
        love.graphics.clear(0, 0, 0, 1)
        love.graphics.present()
        return 0
    end
end
